import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { settle, shell } from "../test/fakeIpc";

vi.mock("../lib/ipc", async () => (await import("../test/fakeIpc")).ipcModule);

import {
  CHECK_FAILED_REASON,
  FAILURE_TITLES,
  onePrefix,
  LauncherStore,
  MAX_LOG_LINES,
  RELEASE_CHECK_MS,
  RUNNING_POLL_MS,
} from "./launcherStore";
import { resetUserSettingsStoreForTests, SETTINGS_KEY, UserSettingsStore } from "./settingsStore";
import type { LogEntry, MicrosoftAccount, ProgressStatus } from "./types";

const NOW_S = 1_800_000_000;
const ACCOUNT: MicrosoftAccount = {
  xuid: "x1",
  exp: NOW_S + 3600,
  uuid: "u1",
  username: "Aurelia",
  accessToken: "AT1",
  refreshToken: "RT1",
  clientId: "c1",
};
const FRESH: MicrosoftAccount = { ...ACCOUNT, exp: NOW_S + 7200, accessToken: "AT2", refreshToken: "RT2" };
const RELEASE = {
  tag_name: "v0.9.0",
  name: "0.9.0",
  body: "notes",
  published_at: "2025-01-01T00:00:00Z",
  assets: [{ name: "setup.exe", browser_download_url: "https://example.com/setup.exe", size: 1 }],
};

let navigate: Mock<(path: string) => void>;
let store: LauncherStore;

function answerDefaults() {
  shell.on("is_minecraft_running", false);
  shell.on("get_root_dir", "/games/ostrel");
  shell.on("check_manifest_update", false);
  shell.on("plugin:app|version", "0.8.3");
  shell.on("check_launcher_update_command", null);
  shell.on("update_modpack", null);
  shell.on("verify_modpack", true);
  shell.on("set_root_dir", null);
  shell.on("launch_ostrel", null);
  shell.on("plugin:window|minimize", null);
  shell.on("validate_microsoft_token", true);
  shell.on("refresh_microsoft_token", FRESH);
}

async function makeStore(stored?: Record<string, unknown>, secrets = true) {
  if (stored) {
    const { microsoftAccount, ...rest } = stored as { microsoftAccount?: MicrosoftAccount };
    if (microsoftAccount) {
      const { accessToken, refreshToken, ...inEntry } = microsoftAccount;
      localStorage.setItem(SETTINGS_KEY, JSON.stringify({ ...rest, microsoftAccount: inEntry }));
      if (secrets)
        shell.secrets.set(
          "microsoft-account-tokens",
          JSON.stringify({ uuid: microsoftAccount.uuid, accessToken, refreshToken }),
        );
    } else {
      localStorage.setItem(SETTINGS_KEY, JSON.stringify(rest));
    }
  }
  resetUserSettingsStoreForTests();
  const settings = UserSettingsStore.getInstance();
  await settings.ready;
  navigate = vi.fn<(path: string) => void>();
  store = new LauncherStore({ settingsStore: settings, navigate, now: () => Date.now() });
  return store;
}

async function started(stored?: Record<string, unknown>) {
  await makeStore(stored);
  store.start();
  await settle(20);
  shell.calls = [];
  return store;
}

const messages = () => store.getValues().logs.map((l) => l.message);
const status = () => store.getValues().progressStatus;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW_S * 1000);
  localStorage.clear();
  shell.reset();
  answerDefaults();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

afterEach(() => {
  store?.stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("start-up", () => {
  it("has the stored settings before it starts, then runs the poll, the steps and the subscriptions", async () => {
    await makeStore({ username: "Zed", clientToken: "tok", developer_mode: true });
    expect(store.getValues().userSettings.username).toBe("Zed");
    store.start();
    await settle(20);
    expect(shell.commands()).toEqual([
      "is_minecraft_running",
      "get_root_dir",
      "plugin:event|listen",
      "plugin:event|listen",
      "plugin:event|listen",
      "check_manifest_update",
      "plugin:event|listen",
      // the status change to "launch" starts the poll anew
      "is_minecraft_running",
      "plugin:app|version",
      "check_launcher_update_command",
    ]);
    expect(shell.called("plugin:event|listen").map((c) => c.args.event)).toEqual([
      "minecraft-progress",
      "logs",
      "minecraft-started",
      "minecraft-exited",
    ]);
    expect(shell.called("check_launcher_update_command")[0].args).toEqual({
      currentVersion: "0.8.3",
      repoOwner: "ostrel-launcher",
      repoName: "ostrel-launcher",
      token: null,
    });
    expect(messages()).toEqual([
      '[Launcher] Loaded UserSettings {"username":"Zed","allocatedRam":4,"authMethod":"offline","clientToken":"tok","developer_mode":true,"launcher_logs":false,"minimize_on_launch":false}',
      "[Launcher] Root Dir: /games/ostrel",
      "[Launcher] Launcher está atualizado (versão 0.8.3)",
    ]);
    expect(store.getValues().logs.every((l) => l.type === "launcher")).toBe(true);
    expect(store.getValues().rootPath).toBe("/games/ostrel");
    expect(status()).toBe("launch");
  });

  it("leaves the account's tokens out of its first line", async () => {
    await makeStore({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: ACCOUNT });
    store.start();
    await settle(20);
    expect(messages()[0]).toContain('"microsoftAccount":{"xuid":"x1"');
    expect(messages()[0]).not.toMatch(/AT1|RT1/);
  });

  it.each([
    { name: "a pending modpack update", setup: () => shell.on("check_manifest_update", true), status: "modpack_update", release: true, root: "/games/ostrel" },
    { name: "a failed modpack check", setup: () => shell.reject("check_manifest_update", false), status: "modpack_update", release: false, root: "/games/ostrel" },
    { name: "a failed root lookup", setup: () => shell.reject("get_root_dir", "disk"), status: "modpack_update", release: false, root: "" },
  ])("$name: status $status", async ({ setup, status: expected, release, root }) => {
    setup();
    await makeStore();
    store.start();
    await settle(20);
    expect(status()).toBe(expected);
    expect(shell.called("check_launcher_update_command").length > 0).toBe(release);
    expect(store.getValues().rootPath).toBe(root);
  });
});

describe("events", () => {
  it.each([
    { component: "downloading", from: "launch", to: "downloading" },
    { component: "downloading_minecraft_general", from: "launch", to: "downloading" },
    { component: "installing_loader", from: "launch", to: "installing" },
    { component: "launch", from: "downloading", to: "launch" },
    { component: "done", from: "installing", to: "done" },
    { component: "verifying", from: "downloading", to: "downloading" },
  ] as const)("progress with component $component: $from -> $to", async ({ component, from, to }) => {
    await started();
    store.setProgressStatus(from as ProgressStatus);
    shell.emit("minecraft-progress", { message: "mods/a.jar", percentage: 50, current: 3, total: 6, component });
    const v = store.getValues();
    expect([v.progressStatus, v.progressMessage, v.progressCurrent, v.progressTotal]).toEqual([to, "mods/a.jar", 3, 6]);
  });

  it("game start and exit set the status; the exit clears the progress", async () => {
    await started();
    shell.emit("minecraft-progress", { message: "m", current: 5, total: 5, component: "downloading" });
    await settle(20);
    shell.emit("minecraft-started", "started");
    expect(status()).toBe("done");
    shell.emit("minecraft-exited", "exited");
    const v = store.getValues();
    expect([v.progressStatus, v.progressMessage, v.progressCurrent, v.progressTotal]).toEqual(["launch", "", 0, 0]);
  });

  it("log events are appended as they come", async () => {
    await started();
    shell.emit("logs", { type: "minecraft", message: "[Render thread/INFO]: hello" });
    shell.emit("logs", { type: "launcher", message: "[Launcher:Zund] Root dir found: /x" });
    expect(store.getValues().logs.slice(-2)).toEqual([
      { type: "minecraft", message: "[Render thread/INFO]: hello" },
      { type: "launcher", message: "[Launcher:Zund] Root dir found: /x" },
    ]);
  });

  it(`keeps the last ${MAX_LOG_LINES} lines`, async () => {
    await started();
    for (let i = 0; i < MAX_LOG_LINES + 10; i++) shell.emit("logs", { type: "minecraft", message: `line ${i}` });
    const logs = store.getValues().logs;
    expect(logs).toHaveLength(MAX_LOG_LINES);
    expect(logs[0].message).toBe("line 10");
    expect(logs.at(-1)!.message).toBe(`line ${MAX_LOG_LINES + 9}`);
  });
});

describe("a burst of game lines", () => {
  it("100,000 lines keep their order and the last lines, without a copy of the console per line", async () => {
    await started();
    // The real clock: the fake timers stand in for performance.now too.
    vi.useRealTimers();
    // Measured against what copying the full console costs on this machine in the same run, so that
    // neither a slow or busy machine nor a fast one decides: a copy of the console per line makes
    // the burst cost about five times `copies(20_000)`; appending, a fraction of it. The best of
    // three of each, so that a moment of other work on the machine does not decide either.
    const copies = (n: number) => {
      let logs: LogEntry[] = Array.from({ length: MAX_LOG_LINES }, (_, i) => ({ type: "minecraft", message: `line ${i}` }));
      const t0 = performance.now();
      for (let i = 0; i < n; i++) {
        logs = logs.slice(1);
        logs.push({ type: "minecraft", message: `copy ${i}` });
      }
      const ms = performance.now() - t0;
      expect(logs).toHaveLength(MAX_LOG_LINES);
      return ms;
    };
    const TOTAL = 100_000;
    let burst = Infinity;
    let yardstick = Infinity;
    for (let round = 0; round < 3; round++) {
      const t0 = performance.now();
      for (let i = round * TOTAL; i < (round + 1) * TOTAL; i++) shell.emit("logs", { type: "minecraft", message: `line ${i}` });
      const logs = store.getValues().logs;
      burst = Math.min(burst, performance.now() - t0);
      expect(logs).toHaveLength(MAX_LOG_LINES);
      expect(logs.every((l, i) => l.message === `line ${(round + 1) * TOTAL - MAX_LOG_LINES + i}`)).toBe(true);
      yardstick = Math.min(yardstick, copies(20_000));
    }
    expect(burst, `${TOTAL} lines took ${Math.round(burst)} ms, copying the console 20,000 times ${Math.round(yardstick)} ms`).toBeLessThan(
      2 * yardstick,
    );
  });

  it("lines read between others are kept in order across the limit", async () => {
    await started();
    const seen: number[] = [];
    for (let i = 0; i < MAX_LOG_LINES + 30; i++) {
      store.updateLogs({ type: "minecraft", message: String(i) });
      if (i % 997 === 0) seen.push(store.getValues().logs.length);
    }
    const logs = store.getValues().logs;
    expect(seen.every((n) => n <= MAX_LOG_LINES)).toBe(true);
    expect(logs).toHaveLength(MAX_LOG_LINES);
    expect(logs.at(-1)!.message).toBe(String(MAX_LOG_LINES + 29));
    expect(logs[0].message).toBe("30");
  });
});

describe("failure notices", () => {
  const HINT = "[Launcher:Zund][HINT] This looks like a network issue. Please check your internet connection.";
  const HINT_TEXT = "This looks like a network issue. Please check your internet connection.";
  const NET = "Failed to launch modpack: error sending request for url (http://127.0.0.1:9/mc/game/version_manifest_v2.json)";

  it.each([
    {
      name: "a refused launch after a network hint",
      setup: () => shell.on("launch_ostrel", () => (shell.emit("logs", { type: "launcher", message: HINT }), Promise.reject(NET))),
      run: () => store.LaunchMinecraft().catch(() => undefined),
      failure: { kind: "launch", reason: HINT_TEXT, detail: NET },
    },
    {
      name: "a refused launch without a hint",
      setup: () => shell.reject("launch_ostrel", "Failed to launch modpack: no Java"),
      run: () => store.LaunchMinecraft().catch(() => undefined),
      failure: { kind: "launch", reason: "Failed to launch modpack: no Java", detail: "" },
    },
    {
      name: "a refused modpack update",
      setup: () => shell.reject("update_modpack", "Failed to fetch manifest: error sending request"),
      run: () => store.updateModpack(),
      failure: { kind: "update", reason: "Failed to fetch manifest: error sending request", detail: "" },
    },
    {
      name: "a modpack update whose files do not verify",
      setup: () => shell.on("verify_modpack", false),
      run: () => store.updateModpack(),
      failure: { kind: "update", reason: "Modpack update completed but verification failed.", detail: "" },
    },
    {
      name: "a refused update, then the check after it refused too: the update's notice stays",
      setup: () => (shell.reject("update_modpack", "Failed to fetch manifest: error sending request"), shell.reject("check_manifest_update", false)),
      run: async () => {
        await store.updateModpack();
        await store.checkModpackUpdate().catch(() => undefined);
      },
      failure: { kind: "update", reason: "Failed to fetch manifest: error sending request", detail: "" },
    },
    {
      name: "a failed modpack check (refused with false)",
      setup: () => shell.reject("check_manifest_update", false),
      run: () => store.checkModpackUpdate().catch(() => undefined),
      failure: { kind: "check", reason: CHECK_FAILED_REASON, detail: "" },
    },
    { name: "a check that finds no update", setup: () => undefined, run: () => store.checkModpackUpdate(), failure: null },
    { name: "a launch that succeeds", setup: () => undefined, run: () => store.LaunchMinecraft(), failure: null },
  ] as const)("$name", async ({ setup, run, failure }) => {
    await started();
    // A hint from before the attempt is not its reason.
    shell.emit("logs", { type: "launcher", message: HINT });
    setup();
    await run();
    const expected = failure && { ...failure, title: FAILURE_TITLES[failure.kind] };
    expect(store.getValues().failure).toEqual(expected);
  });

  it("a reason whose context the wrapper repeats shows it once; the console line stays as it was", async () => {
    shell.reject("refresh_microsoft_token", "Failed to refresh Microsoft token: error sending request");
    await started({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: { ...ACCOUNT, exp: NOW_S } });
    expect(store.getValues().failure?.reason).toBe("Failed to refresh Microsoft token: error sending request");
    expect(console.error).toHaveBeenCalledWith("Token refresh failed:", expect.anything());
    expect(
      ["a: b", "a: a: b", "a: a: a: b", "no context", "x: y: x: y: z"].map(onePrefix),
    ).toEqual(["a: b", "a: b", "a: a: b", "no context", "x: y: x: y: z"]);
  });

  it("a failed token refresh is told; the console line stays", async () => {
    shell.reject("refresh_microsoft_token", "Failed to refresh token: invalid_grant");
    await started({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: { ...ACCOUNT, exp: NOW_S } });
    expect(store.getValues().failure).toEqual({
      kind: "refresh",
      title: FAILURE_TITLES.refresh,
      reason: "Failed to refresh Microsoft token: Failed to refresh token: invalid_grant",
      detail: "",
    });
    expect(console.error).toHaveBeenCalledWith("Token refresh failed:", expect.anything());
  });

  it("goes when dismissed, and at the next attempt of the same thing only", async () => {
    await started();
    shell.reject("launch_ostrel", "no Java");
    await store.LaunchMinecraft().catch(() => undefined);
    store.dismissFailure();
    expect(store.getValues().failure).toBeNull();

    await store.LaunchMinecraft().catch(() => undefined);
    await store.checkModpackUpdate();
    expect(store.getValues().failure?.kind).toBe("launch");
    const held = shell.hold("launch_ostrel");
    const next = store.LaunchMinecraft();
    await settle();
    expect(store.getValues().failure).toBeNull();
    held.answer(null);
    await next;
    expect(store.getValues().failure).toBeNull();
  });
});

describe("running-game poll", () => {
  it("polls every 2 s, sets launched, and back to launch only from launched", async () => {
    await started();
    await vi.advanceTimersByTimeAsync(RUNNING_POLL_MS);
    expect(shell.called("is_minecraft_running")).toHaveLength(1);
    shell.on("is_minecraft_running", true);
    await vi.advanceTimersByTimeAsync(RUNNING_POLL_MS);
    expect(status()).toBe("launched");
    shell.on("is_minecraft_running", false);
    await vi.advanceTimersByTimeAsync(RUNNING_POLL_MS);
    expect(status()).toBe("launch");
    store.setProgressStatus("downloading");
    await vi.advanceTimersByTimeAsync(RUNNING_POLL_MS);
    expect(status()).toBe("downloading");
  });

  it("polls at once on every status change and drops answers of a stopped poll", async () => {
    await started();
    const held = shell.hold("is_minecraft_running");
    await vi.advanceTimersByTimeAsync(RUNNING_POLL_MS);
    expect(held.count()).toBe(1);
    store.setProgressStatus("downloading"); // restarts the poll: one more goes out at once
    expect(held.count()).toBe(2);
    held.answer(true); // the first answer belongs to the stopped poll, the second to the new one
    await settle();
    expect(status()).toBe("launched");
    const before = shell.called("is_minecraft_running").length;
    store.setProgressStatus("launched");
    expect(shell.called("is_minecraft_running").length).toBe(before);
  });

  it("ignores a failed poll", async () => {
    await started();
    shell.reject("is_minecraft_running", "boom");
    await vi.advanceTimersByTimeAsync(RUNNING_POLL_MS * 2);
    expect(status()).toBe("launch");
  });
});

describe("launcher release check", () => {
  it("keeps a release found, logs it, and keeps it when a later check finds nothing", async () => {
    shell.on("check_launcher_update_command", RELEASE);
    await makeStore();
    store.start();
    await settle(20);
    expect(store.getValues().launcherUpdate).toEqual(RELEASE);
    expect(messages()).toContain("[Launcher] Nova versão disponível: v0.9.0");
    shell.on("check_launcher_update_command", null);
    await vi.advanceTimersByTimeAsync(RELEASE_CHECK_MS - 1);
    expect(shell.called("check_launcher_update_command")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(shell.called("check_launcher_update_command")).toHaveLength(2);
    expect(store.getValues().launcherUpdate).toEqual(RELEASE);
    expect(messages().at(-1)).toBe("[Launcher] Launcher está atualizado (versão 0.8.3)");
  });

  it.each([
    { fail: "plugin:app|version", text: "Command plugin:app|version not allowed by ACL" },
    { fail: "check_launcher_update_command", text: "Failed to check for updates: HTTP 404 Not Found" },
  ])("a failure of $fail is logged and never rejects", async ({ fail, text }) => {
    await started();
    shell.reject(fail, text);
    await expect(store.checkLauncherUpdate()).resolves.toBeUndefined();
    expect(messages().at(-1)).toBe("[Launcher] Erro ao verificar atualização: " + text);
    expect(console.error).toHaveBeenCalledWith("Erro ao verificar atualização do launcher:", text);
  });
});

describe("updateModpack", () => {
  // The update's last event: every file processed, failed ones included.
  const closing = async () => {
    await settle(1);
    shell.emit("minecraft-progress", { message: "Download complete", percentage: 100, current: 10, total: 10, component: "launch" });
  };
  const FAILED_FILES = "Failed to launch modpack: 1 of 10 files could not be downloaded: mods/x.jar (Download failed with status code: 404 Not Found)";
  const done = [10, 10, "Download complete"];
  const cleared = [0, 0, ""];

  it.each([
    { name: "verified, nothing pending", setup: () => undefined, status: "launch", line: null, figures: done },
    {
      name: "verification fails",
      setup: () => shell.on("verify_modpack", false),
      status: "idle",
      line: "[Launcher] Modpack update completed but verification failed.",
      figures: cleared,
    },
    {
      name: "updates still pending",
      setup: () => shell.on("check_manifest_update", true),
      status: "modpack_update",
      line: "[Launcher] Modpack atualizado, mas ainda há atualizações pendentes.",
      figures: done,
    },
    {
      name: "the update fails",
      setup: () => shell.reject("update_modpack", "Failed to launch modpack: network"),
      status: "idle",
      line: "[Launcher] Failed to update modpack: Failed to launch modpack: network",
      figures: cleared,
    },
    {
      name: "files fail after the last progress event",
      setup: () => shell.on("update_modpack", async () => (await closing(), Promise.reject(FAILED_FILES))),
      status: "idle",
      line: "[Launcher] Failed to update modpack: " + FAILED_FILES,
      figures: cleared,
    },
    {
      name: "the verification is refused",
      setup: () => shell.reject("verify_modpack", "io error"),
      status: "idle",
      line: "[Launcher] Failed to update modpack: io error",
      figures: cleared,
    },
  ])("$name: ends $status", async ({ setup, status: expected, line, figures }) => {
    await started();
    shell.on("update_modpack", async () => (await closing(), null));
    setup();
    const before = messages().length;
    const run = store.updateModpack();
    expect(status()).toBe("downloading");
    await run;
    expect(status()).toBe(expected);
    expect(messages().slice(before)).toEqual(line ? [line] : []);
    const v = store.getValues();
    expect([v.progressCurrent, v.progressTotal, v.progressMessage]).toEqual(figures);
  });
});

describe("LaunchMinecraft", () => {
  it("offline: logs, sets launching and sends the launch settings", async () => {
    await started({ username: "Zed", clientToken: "", allocatedRam: 6.5 });
    const clientToken = store.getValues().userSettings.clientToken;
    await store.LaunchMinecraft();
    expect(shell.called("launch_ostrel")[0].args).toEqual({
      settings: { username: "Zed", allocatedRam: 6.5, authMethod: "offline", microsoftAccount: null, clientToken },
    });
    expect(messages().slice(-3)).toEqual([
      "[Launcher] Called LaunchMinecraft Function",
      "[Launcher] Launching minecraft...",
      "[Launcher] launch_ostrel error=null",
    ]);
    expect(status()).toBe("launching");
    expect(shell.called("plugin:window|minimize")).toHaveLength(0);
  });

  it("does nothing but log while the game runs", async () => {
    await started();
    store.setProgressStatus("launched");
    shell.calls = [];
    await store.LaunchMinecraft();
    expect(shell.called("launch_ostrel")).toHaveLength(0);
    expect(messages().at(-1)).toBe("[Launcher] Minecraft já está aberto!");
  });

  it("a refused launch returns to idle with a console line, and rejects", async () => {
    await started();
    shell.reject("launch_ostrel", "Failed to launch modpack: no Java");
    await expect(store.LaunchMinecraft()).rejects.toBe("Failed to launch modpack: no Java");
    expect(status()).toBe("idle");
    expect(messages().at(-1)).toBe("[Launcher] launch_ostrel error=Failed to launch modpack: no Java");
  });

  it("a second call while one is under way does nothing", async () => {
    await started({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: ACCOUNT });
    const held = shell.hold("validate_microsoft_token");
    const first = store.LaunchMinecraft();
    await settle();
    await store.LaunchMinecraft();
    held.answer(true);
    await first;
    shell.on("validate_microsoft_token", true);
    expect(shell.called("validate_microsoft_token")).toHaveLength(1);
    expect(shell.called("launch_ostrel")).toHaveLength(1);
    // Once it has finished, the next press launches again.
    store.setProgressStatus("launch");
    await store.LaunchMinecraft();
    expect(shell.called("launch_ostrel")).toHaveLength(2);
  });

  it.each([
    { name: "a valid token launches with the stored account", valid: true, sent: ACCOUNT },
    { name: "an expired token launches with the refreshed account and stores it", valid: false, sent: FRESH },
  ])("$name", async ({ valid, sent }) => {
    await started({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: ACCOUNT });
    shell.on("validate_microsoft_token", valid);
    await store.LaunchMinecraft();
    expect((shell.called("launch_ostrel")[0].args.settings as { microsoftAccount: unknown }).microsoftAccount).toEqual(sent);
    expect(store.getValues().userSettings.microsoftAccount).toEqual(sent);
    expect(messages()).toContain("[Launcher] Updated UserSettings");
    expect(JSON.parse(shell.secrets.get("microsoft-account-tokens")!).accessToken).toBe(sent.accessToken);
  });

  it("a failed token check launches with the stored account", async () => {
    await started({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: ACCOUNT });
    shell.reject("validate_microsoft_token", "invalid args");
    await store.LaunchMinecraft();
    expect((shell.called("launch_ostrel")[0].args.settings as { microsoftAccount: unknown }).microsoftAccount).toEqual(ACCOUNT);
  });

  it.each([
    { name: "minimises the window when asked", minimize: true, fail: false, line: "[Launcher] Minimized launcher on game start", calls: 1 },
    { name: "logs a failed minimise", minimize: true, fail: true, line: "[Launcher] Failed to minimize window: nope", calls: 1 },
    { name: "leaves the window when not asked", minimize: false, fail: false, line: "[Launcher] launch_ostrel error=null", calls: 0 },
  ])("$name", async ({ minimize, fail, line, calls }) => {
    await started({ clientToken: "t", minimize_on_launch: minimize });
    if (fail) shell.reject("plugin:window|minimize", "nope");
    await store.LaunchMinecraft();
    expect(messages().at(-1)).toBe(line);
    expect(shell.called("plugin:window|minimize")).toEqual(calls ? [{ cmd: "plugin:window|minimize", args: { label: "main" } }] : []);
  });
});

describe("settings, root and logout", () => {
  it("updateRootPath sets the root and checks the modpack again", async () => {
    await started();
    store.setProgressStatus("idle");
    await store.updateRootPath("/new/root");
    const calls = shell.calls.filter((c) => c.cmd !== "is_minecraft_running");
    expect(calls.map((c) => [c.cmd, c.args])).toEqual([
      ["set_root_dir", { path: "/new/root" }],
      ["check_manifest_update", {}],
    ]);
    expect(store.getValues().rootPath).toBe("/new/root");
    expect(status()).toBe("idle");
    shell.on("check_manifest_update", true);
    await store.updateRootPath("/other");
    expect(status()).toBe("modpack_update");
  });

  it("a refused root change changes nothing and rejects", async () => {
    await started();
    shell.reject("set_root_dir", "Permission denied");
    await expect(store.updateRootPath("/nope")).rejects.toBe("Permission denied");
    expect(store.getValues().rootPath).toBe("/games/ostrel");
  });

  it("updateUserSettings merges, stores and logs; a failed write changes nothing", async () => {
    await started();
    await store.updateUserSettings({ developer_mode: true });
    expect(store.getValues().userSettings.developer_mode).toBe(true);
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!).developer_mode).toBe(true);
    expect(messages().at(-1)).toBe("[Launcher] Updated UserSettings");
    shell.reject("plugin:secrets|set", "locked");
    const lines = messages().length;
    await expect(store.updateUserSettings({ microsoftAccount: ACCOUNT })).rejects.toBe("locked");
    expect(store.getValues().userSettings.microsoftAccount).toBeUndefined();
    expect(messages()).toHaveLength(lines);
  });

  it("Logout keeps the account, signs the name out and loads the page '/'", async () => {
    await started({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: ACCOUNT });
    await store.Logout();
    const stored = JSON.parse(localStorage.getItem(SETTINGS_KEY)!);
    expect([stored.username, stored.authMethod, stored.microsoftAccount.uuid]).toEqual(["OstrelPlayer", "offline", "u1"]);
    expect(navigate).toHaveBeenCalledWith("/");
    expect(messages().slice(-2)).toEqual(["[Launcher] Updated UserSettings", "[Launcher] User logout."]);
  });
});

describe("token refresh timer", () => {
  it.each([
    { name: "expiry within the margin: at once", exp: NOW_S + 100, wait: 0 },
    { name: "expired: at once", exp: NOW_S - 50, wait: 0 },
    { name: "later: 120 s before expiry", exp: NOW_S + 1000, wait: 880 },
  ])("$name", async ({ exp, wait }) => {
    await makeStore({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: { ...ACCOUNT, exp } });
    store.start();
    await settle(20);
    if (wait > 0) {
      expect(shell.called("refresh_microsoft_token")).toHaveLength(0);
      await vi.advanceTimersByTimeAsync(wait * 1000 - 1);
      expect(shell.called("refresh_microsoft_token")).toHaveLength(0);
      await vi.advanceTimersByTimeAsync(1);
      await settle(20);
    }
    expect(shell.called("refresh_microsoft_token")).toEqual([{ cmd: "refresh_microsoft_token", args: { refreshToken: "RT1" } }]);
    expect(store.getValues().userSettings.microsoftAccount).toEqual(FRESH);
  });

  it("re-arms for the new expiry; a settings change made while it waits survives the refresh", async () => {
    await makeStore({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: { ...ACCOUNT, exp: NOW_S + 1000 } });
    store.start();
    await settle(20);
    await store.updateUserSettings({ developer_mode: true });
    await vi.advanceTimersByTimeAsync(880_000);
    await settle(20);
    expect(store.getValues().userSettings.developer_mode).toBe(true);
    expect(store.getValues().userSettings.microsoftAccount).toEqual(FRESH);
    // FRESH expires at NOW+7200: its refresh is due 120 s before that.
    shell.on("refresh_microsoft_token", { ...FRESH, exp: NOW_S + 99_999 });
    await vi.advanceTimersByTimeAsync((7200 - 120 - 880) * 1000 - 1);
    expect(shell.called("refresh_microsoft_token")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await settle(20);
    expect(shell.called("refresh_microsoft_token")).toHaveLength(2);
  });

  it("a failed refresh goes to the console only, and is not tried again", async () => {
    shell.reject("refresh_microsoft_token", "Failed to refresh Microsoft token: offline");
    await makeStore({ clientToken: "t", authMethod: "microsoft", username: "Aurelia", microsoftAccount: { ...ACCOUNT, exp: NOW_S } });
    store.start();
    await settle(20);
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(shell.called("refresh_microsoft_token")).toHaveLength(1);
    expect(console.error).toHaveBeenCalledWith("Token refresh failed:", expect.any(Error));
  });

  it("is not armed for offline play", async () => {
    await makeStore({ clientToken: "t", authMethod: "offline", username: "OstrelPlayer", microsoftAccount: { ...ACCOUNT, exp: NOW_S } });
    store.start();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(shell.called("refresh_microsoft_token")).toHaveLength(0);
  });
});
