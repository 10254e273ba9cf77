// The launcher state shared by every page: the player's settings, the progress figures, the console
// lines, the root directory and the newest launcher release, with the start-up sequence, the
// running-game poll, the token refresh and release check timers, the backend's events and the
// operations the pages call. One LauncherStore lives per page load; LauncherProvider (launcher.tsx)
// holds it and hands it to React.
import * as config from "../config";
import { errorText } from "../lib/errors";
import { currentWindow, invoke, listen } from "../lib/ipc";
import { loadPage } from "../lib/navigation";
import { AuthService } from "./authService";
import type { UserSettingsStore } from "./settingsStore";
import { withoutTokens } from "./settingsStore";
import type {
  GitHubRelease,
  LogEntry,
  MicrosoftAccount,
  ProgressStatus,
  StoredUserSettings,
  UserSettings,
} from "./types";
import { DEFAULT_USERNAME } from "./types";

export const RUNNING_POLL_MS = 2000;
export const RELEASE_CHECK_MS = 1_800_000;
export const TOKEN_REFRESH_MARGIN_S = 120;
export const MAX_LOG_LINES = 5000;
// The longest single wait a browser timer takes; longer waits are taken in steps.
const MAX_TIMER_MS = 2_147_483_647;

// What went wrong in the player's last attempt at something, shown until it is dismissed or the
// same thing is tried again: `title` says what failed, `reason` why (the backend's network hint
// when one came during the attempt, else the rejection text), `detail` the rejection text behind
// a hint.
export type FailureKind = "launch" | "update" | "check" | "sign_in" | "refresh";

export interface Failure {
  kind: FailureKind;
  title: string;
  reason: string;
  detail: string;
}

// A text whose leading "context: " stands twice, as when a wrapper adds the context the backend's
// text already starts with, with that context once; any other text as it is.
export function onePrefix(text: string): string {
  const end = text.indexOf(": ");
  if (end <= 0) return text;
  const prefix = text.slice(0, end + 2);
  return text.startsWith(prefix + prefix) ? text.slice(prefix.length) : text;
}

export const FAILURE_TITLES: Record<FailureKind, string> = {
  launch: "Não foi possível iniciar o jogo.",
  update: "Não foi possível atualizar o modpack.",
  check: "Não foi possível verificar atualizações do modpack.",
  sign_in: "Não foi possível entrar com a conta Microsoft.",
  refresh: "Não foi possível renovar o acesso da conta Microsoft.",
};

// The modpack check refuses with no text of its own.
export const CHECK_FAILED_REASON = "O servidor do modpack não respondeu como esperado.";
// An update that answered success but whose files do not verify afterwards (one changed in
// between; a file that could not be installed refuses the update itself): the console line and
// the notice's reason.
const UPDATE_UNVERIFIED = "Modpack update completed but verification failed.";

// The backend's hint lines begin with this tag.
const HINT_TAG = "[Launcher:Zund][HINT] ";

export interface LauncherValues {
  userSettings: StoredUserSettings;
  progressStatus: ProgressStatus;
  progressMessage: string;
  progressCurrent: number;
  progressTotal: number;
  rootPath: string;
  logs: LogEntry[];
  launcherUpdate: GitHubRelease | null;
  failure: Failure | null;
}

export interface LauncherOperations {
  updateUserSettings(partial: Partial<StoredUserSettings>): Promise<void>;
  Logout(): Promise<void>;
  LaunchMinecraft(): Promise<void>;
  checkModpackUpdate(): Promise<boolean>;
  updateModpack(): Promise<void>;
  updateRootPath(path: string): Promise<void>;
  checkLauncherUpdate(): Promise<void>;
  updateLogs(entry: LogEntry): void;
  setProgressStatus(status: ProgressStatus): void;
  reportFailure(kind: FailureKind, error: unknown): void;
  beginAttempt(kind: FailureKind): void;
  dismissFailure(): void;
}

export type LauncherState = LauncherValues & LauncherOperations;

export interface LauncherDeps {
  settingsStore: UserSettingsStore;
  auth?: AuthService;
  // Loads another page of the front end (a full page load).
  navigate?: (path: string) => void;
  now?: () => number;
}

const launcherLine = (message: string): LogEntry => ({ message: "[Launcher] " + message, type: "launcher" });

function asText(v: unknown): string {
  if (v === null) return "null";
  if (typeof v === "string") return v;
  return errorText(v);
}

function accountOf(settings: StoredUserSettings): MicrosoftAccount | null {
  const a = settings.microsoftAccount;
  return a && typeof a === "object" ? a : null;
}

// The launch settings of launch_ostrel, made from the stored settings.
export function launchSettings(settings: StoredUserSettings): UserSettings {
  return {
    username: settings.username,
    allocatedRam: settings.allocatedRam,
    authMethod: settings.authMethod,
    microsoftAccount: accountOf(settings),
    clientToken: settings.clientToken ? settings.clientToken : null,
  };
}

// The status a progress event's component sets, or null for one that leaves it.
export function statusForComponent(component: unknown): ProgressStatus | null {
  const c = typeof component === "string" ? component : "";
  if (c === "launch") return "launch";
  if (c === "done") return "done";
  if (c.includes("downloading")) return "downloading";
  if (c.includes("installing")) return "installing";
  return null;
}

const num = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : Number(v) || 0);

export class LauncherStore implements LauncherOperations {
  private values: LauncherValues;
  private readonly listeners = new Set<() => void>();
  private readonly settingsStore: UserSettingsStore;
  private readonly auth: AuthService;
  private readonly navigate: (path: string) => void;
  private readonly now: () => number;

  private started = false;
  private stopped = false;
  private pollTimer: ReturnType<typeof setInterval> | null = null;
  private pollGeneration = 0;
  private releaseTimer: ReturnType<typeof setInterval> | null = null;
  private tokenTimer: ReturnType<typeof setTimeout> | null = null;
  private tokenKey: string | null = null;
  private unlisteners: Array<() => Promise<void>> = [];
  private launchInFlight = false;
  private frameRequested = false;
  // Console lines that arrived since `values.logs` was last made; see updateLogs.
  private pendingLogs: LogEntry[] = [];
  // The backend's last network hint, and how many attempts had begun when it came.
  private lastHint: { text: string; attempt: number } | null = null;
  private attempts = 0;
  private readonly attemptStarts = new Map<FailureKind, number>();

  constructor(deps: LauncherDeps) {
    this.settingsStore = deps.settingsStore;
    this.auth = deps.auth ?? AuthService.getInstance();
    this.navigate = deps.navigate ?? loadPage;
    this.now = deps.now ?? (() => Date.now());
    this.values = {
      // The stored settings are in place before any page renders.
      userSettings: this.settingsStore.getUserSettings(),
      progressStatus: "modpack_update",
      progressMessage: "",
      progressCurrent: 0,
      progressTotal: 0,
      rootPath: "",
      logs: [],
      launcherUpdate: null,
      failure: null,
    };
  }

  // --- React's view of the store -------------------------------------------------------------

  getValues = (): LauncherValues => {
    this.takePendingLogs();
    return this.values;
  };

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // Values change at once; the pages hear of it at once too, except for new console lines alone,
  // which are announced at most once per frame (a game can print hundreds of lines a second).
  private set(patch: Partial<LauncherValues>): void {
    this.takePendingLogs();
    const before = this.values;
    this.values = { ...before, ...patch };
    if (patch.progressStatus !== undefined && patch.progressStatus !== before.progressStatus) this.restartPoll();
    if (patch.userSettings !== undefined) this.armTokenTimer();
    const keys = Object.keys(patch);
    if (keys.length === 1 && keys[0] === "logs") this.notifySoon();
    else this.notify();
  }

  private notifySoon(): void {
    if (this.frameRequested) return;
    this.frameRequested = true;
    const run = () => {
      if (this.frameRequested) this.notify();
    };
    if (typeof requestAnimationFrame === "function") requestAnimationFrame(run);
    else setTimeout(run, 16);
  }

  private notify(): void {
    this.frameRequested = false;
    for (const l of this.listeners) l();
  }

  // --- start-up and shut-down ----------------------------------------------------------------

  // Starts the poll, the start-up steps, the event subscriptions and the release check timer (the
  // stored settings are already in place: the constructor copied them).
  start(): void {
    if (this.started) return;
    this.started = true;
    this.startPoll();
    void this.startupSteps();
    this.subscribeEvents();
    this.releaseTimer = setInterval(() => void this.checkLauncherUpdate(), RELEASE_CHECK_MS);
  }

  stop(): void {
    this.stopped = true;
    this.pollGeneration++;
    if (this.pollTimer) clearInterval(this.pollTimer);
    if (this.releaseTimer) clearInterval(this.releaseTimer);
    if (this.tokenTimer) clearTimeout(this.tokenTimer);
    this.pollTimer = this.releaseTimer = this.tokenTimer = null;
    for (const un of this.unlisteners) void un().catch(() => undefined);
    this.unlisteners = [];
  }

  private async startupSteps(): Promise<void> {
    // (a) the stored settings
    const settings = this.settingsStore.getUserSettings();
    this.set({ userSettings: settings });
    this.updateLogs(launcherLine("Loaded UserSettings " + JSON.stringify(withoutTokens(settings))));
    try {
      // (b) the root directory
      const root = asText(await invoke<string>("get_root_dir"));
      if (this.stopped) return;
      this.set({ rootPath: root });
      this.updateLogs(launcherLine("Root Dir: " + root));
      // (c) the modpack check
      const pending = await this.checkModpackUpdate();
      if (this.stopped) return;
      this.setProgressStatus(pending ? "modpack_update" : "launch");
      // (d) the first release check
      await this.checkLauncherUpdate();
    } catch {
      // A failed step ends the start-up steps; the timers bring the next release check.
    }
  }

  private subscribeEvents(): void {
    const keep = (p: Promise<() => Promise<void>>) =>
      p.then(
        (un) => {
          if (this.stopped) void un().catch(() => undefined);
          else this.unlisteners.push(un);
        },
        (e: unknown) => {
          console.error("Event subscription failed:", e);
          return undefined;
        },
      );
    void keep(listen<unknown>("minecraft-progress", (e) => this.onProgress(e.payload)));
    void keep(listen<unknown>("logs", (e) => this.onLog(e.payload)));
    void keep(listen<unknown>("minecraft-started", () => this.setProgressStatus("done"))).then(() => {
      if (this.stopped) return;
      return keep(
        listen<unknown>("minecraft-exited", () =>
          this.set({ progressStatus: "launch", progressCurrent: 0, progressTotal: 0, progressMessage: "" }),
        ),
      );
    });
  }

  private onProgress(payload: unknown): void {
    const p = (payload && typeof payload === "object" ? payload : {}) as Record<string, unknown>;
    const patch: Partial<LauncherValues> = {
      progressMessage: typeof p.message === "string" ? p.message : p.message == null ? "" : String(p.message),
      progressCurrent: num(p.current),
      progressTotal: num(p.total),
    };
    const status = statusForComponent(p.component);
    if (status) patch.progressStatus = status;
    this.set(patch);
  }

  private onLog(payload: unknown): void {
    const p = (payload && typeof payload === "object" ? payload : {}) as Record<string, unknown>;
    const message = asText(p.message ?? "");
    if (message.startsWith(HINT_TAG)) this.lastHint = { text: message.slice(HINT_TAG.length), attempt: this.attempts };
    this.updateLogs({ message, type: asText(p.type ?? "") });
  }

  // --- the running-game poll -----------------------------------------------------------------

  private startPoll(): void {
    const generation = ++this.pollGeneration;
    if (this.pollTimer) clearInterval(this.pollTimer);
    const poll = () => {
      invoke<boolean>("is_minecraft_running").then(
        (running) => {
          if (generation !== this.pollGeneration) return;
          if (running === true) this.setProgressStatus("launched");
          else if (this.values.progressStatus === "launched") this.setProgressStatus("launch");
        },
        () => undefined,
      );
    };
    poll();
    this.pollTimer = setInterval(poll, RUNNING_POLL_MS);
  }

  private restartPoll(): void {
    if (this.started && !this.stopped) this.startPoll();
  }

  // --- the token refresh timer ---------------------------------------------------------------

  private armTokenTimer(): void {
    if (this.stopped) return;
    const s = this.values.userSettings;
    const account = accountOf(s);
    const key = s.authMethod === "microsoft" && account ? `${s.authMethod}|${String(account.exp)}` : null;
    if (key === this.tokenKey) return;
    this.tokenKey = key;
    if (this.tokenTimer) clearTimeout(this.tokenTimer);
    this.tokenTimer = null;
    if (!key || !account) return;
    const nowS = Math.floor(this.now() / 1000);
    const wait = Math.max(0, num(account.exp) - nowS - TOKEN_REFRESH_MARGIN_S);
    if (wait === 0) {
      void this.refreshToken(account);
      return;
    }
    const due = this.now() + wait * 1000;
    const step = () => {
      const left = due - this.now();
      if (left > 0) {
        this.tokenTimer = setTimeout(step, Math.min(left, MAX_TIMER_MS));
        return;
      }
      this.tokenTimer = null;
      void this.refreshToken(account);
    };
    this.tokenTimer = setTimeout(step, Math.min(wait * 1000, MAX_TIMER_MS));
  }

  private async refreshToken(account: MicrosoftAccount): Promise<void> {
    this.beginAttempt("refresh");
    try {
      const fresh = await this.auth.refreshMicrosoftToken(account.refreshToken);
      if (this.stopped) return;
      await this.updateUserSettings({ authMethod: "microsoft", microsoftAccount: fresh, username: fresh.username });
    } catch (e) {
      console.error("Token refresh failed:", e);
      if (!this.stopped) this.reportFailure("refresh", e);
    }
  }

  // --- operations ----------------------------------------------------------------------------

  // New lines wait in `pendingLogs`; the list is made anew (the last MAX_LOG_LINES of the old list
  // and the new lines) only when someone reads the values, at most once per frame while lines
  // stream in, so a burst of lines costs one copy of the list, not one per line.
  updateLogs = (entry: LogEntry): void => {
    const pending = this.pendingLogs;
    pending.push(entry);
    if (pending.length >= 2 * MAX_LOG_LINES) pending.splice(0, pending.length - MAX_LOG_LINES);
    this.notifySoon();
  };

  private takePendingLogs(): void {
    const added = this.pendingLogs;
    if (added.length === 0) return;
    this.pendingLogs = [];
    const fresh = added.length > MAX_LOG_LINES ? added.slice(added.length - MAX_LOG_LINES) : added;
    const old = this.values.logs;
    const kept = Math.min(old.length, MAX_LOG_LINES - fresh.length);
    this.values = { ...this.values, logs: old.slice(old.length - kept).concat(fresh) };
  }

  // Starts an attempt of `kind`: the notice of its last failure goes.
  beginAttempt = (kind: FailureKind): void => {
    this.attemptStarts.set(kind, ++this.attempts);
    if (this.values.failure?.kind === kind) this.set({ failure: null });
  };

  // The notice for a failed attempt of `kind`, with the backend's network hint when one came
  // after the attempt began. A failed check leaves the notice of a failed update standing: the
  // check that follows an update fails for the same reason, and the update is what the player
  // asked for.
  reportFailure = (kind: FailureKind, error: unknown): void => {
    if (kind === "check" && this.values.failure?.kind === "update") return;
    const text = kind === "check" && (error === false || error == null) ? CHECK_FAILED_REASON : onePrefix(errorText(error));
    const since = this.attemptStarts.get(kind) ?? 0;
    const hint = this.lastHint && this.lastHint.attempt >= since ? this.lastHint.text : null;
    this.set({
      failure: {
        kind,
        title: FAILURE_TITLES[kind],
        reason: hint ?? text,
        detail: hint && hint !== text ? text : "",
      },
    });
  };

  dismissFailure = (): void => {
    if (this.values.failure) this.set({ failure: null });
  };

  setProgressStatus = (status: ProgressStatus): void => {
    this.set({ progressStatus: status });
  };

  // Merges `partial` into the settings and stores them; the settings change (and the line is
  // logged) only once the store has written them. A failing write rejects.
  updateUserSettings = async (partial: Partial<StoredUserSettings>): Promise<void> => {
    await this.settingsStore.saveUserSettings(partial);
    this.set({ userSettings: { ...this.values.userSettings, ...partial } });
    this.updateLogs(launcherLine("Updated UserSettings"));
  };

  Logout = async (): Promise<void> => {
    await this.updateUserSettings({ username: DEFAULT_USERNAME, authMethod: "offline" });
    this.navigate("/");
    this.updateLogs(launcherLine("User logout."));
  };

  // Confirms the account's token, then launches. A second call while one is under way does nothing;
  // a rejected launch returns the status to "idle" with a console line, then rejects.
  LaunchMinecraft = async (): Promise<void> => {
    if (this.launchInFlight) return;
    if (this.values.progressStatus === "launched") {
      this.updateLogs(launcherLine("Minecraft já está aberto!"));
      return;
    }
    this.launchInFlight = true;
    this.beginAttempt("launch");
    try {
      this.updateLogs(launcherLine("Called LaunchMinecraft Function"));
      let settings = this.values.userSettings;
      const account = accountOf(settings);
      if (settings.authMethod === "microsoft" && account) {
        const checked = await this.auth.checkAndRefreshToken(account);
        if (checked) {
          const partial = { authMethod: "microsoft", microsoftAccount: checked, username: checked.username };
          try {
            await this.updateUserSettings(partial);
          } catch (e) {
            // The account could not be stored; the launch still uses it.
            console.error("Failed to store the checked account:", e);
          }
          settings = { ...this.values.userSettings, ...partial };
        } else {
          settings = this.values.userSettings;
        }
      }
      const launch = launchSettings(settings);
      this.updateLogs(launcherLine("Launching minecraft..."));
      this.setProgressStatus("launching");
      let answer: unknown;
      try {
        answer = await invoke<null>("launch_ostrel", { settings: launch });
      } catch (e) {
        this.updateLogs(launcherLine("launch_ostrel error=" + errorText(e)));
        this.setProgressStatus("idle");
        this.reportFailure("launch", e);
        throw e;
      }
      this.updateLogs(launcherLine("launch_ostrel error=" + asText(answer)));
      if (this.values.userSettings.minimize_on_launch === true) {
        try {
          await currentWindow.minimize();
          this.updateLogs(launcherLine("Minimized launcher on game start"));
        } catch (e) {
          this.updateLogs(launcherLine("Failed to minimize window: " + errorText(e)));
        }
      }
    } finally {
      this.launchInFlight = false;
    }
  };

  checkModpackUpdate = async (): Promise<boolean> => {
    this.beginAttempt("check");
    try {
      return (await invoke<boolean>("check_manifest_update")) === true;
    } catch (e) {
      if (!this.stopped) this.reportFailure("check", e);
      throw e;
    }
  };

  // A failed update ends "idle" with its progress figures cleared, so the bar does not tell of a
  // completed download (its last event reports every file as processed, failed ones included).
  updateModpack = async (): Promise<void> => {
    this.beginAttempt("update");
    this.setProgressStatus("downloading");
    const failed = (): void =>
      this.set({ progressStatus: "idle", progressCurrent: 0, progressTotal: 0, progressMessage: "" });
    try {
      await invoke<null>("update_modpack");
      const verified = await invoke<boolean>("verify_modpack");
      if (verified !== true) {
        this.updateLogs(launcherLine(UPDATE_UNVERIFIED));
        failed();
        this.reportFailure("update", UPDATE_UNVERIFIED);
        return;
      }
      if (await this.checkModpackUpdate()) {
        this.updateLogs(launcherLine("Modpack atualizado, mas ainda há atualizações pendentes."));
        this.setProgressStatus("modpack_update");
      } else {
        this.setProgressStatus("launch");
      }
    } catch (e) {
      this.updateLogs(launcherLine("Failed to update modpack: " + errorText(e)));
      failed();
      this.reportFailure("update", e);
    }
  };

  updateRootPath = async (path: string): Promise<void> => {
    await invoke<null>("set_root_dir", { path });
    this.set({ rootPath: path });
    if (await this.checkModpackUpdate()) this.setProgressStatus("modpack_update");
  };

  checkLauncherUpdate = async (): Promise<void> => {
    try {
      const version = asText(await invoke<string>("plugin:app|version"));
      const release = await invoke<GitHubRelease | null>("check_launcher_update_command", {
        currentVersion: version,
        repoOwner: config.releaseRepoOwner,
        repoName: config.releaseRepoName,
        token: config.releaseCheckToken ?? null,
      });
      if (this.stopped) return;
      if (release && typeof release === "object" && typeof release.tag_name === "string") {
        this.set({ launcherUpdate: release });
        this.updateLogs(launcherLine("Nova versão disponível: " + release.tag_name));
      } else {
        this.updateLogs(launcherLine("Launcher está atualizado (versão " + version + ")"));
      }
    } catch (e) {
      console.error("Erro ao verificar atualização do launcher:", e);
      this.updateLogs(launcherLine("Erro ao verificar atualização: " + errorText(e)));
    }
  };
}
