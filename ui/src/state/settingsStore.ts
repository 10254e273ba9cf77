// The player's settings, kept in the web view's local storage under "OstrelLauncher_settings".
// The Microsoft account's access and refresh tokens never go into that entry: they live in the
// operating system's protected storage (lib/protectedStorage) under ACCOUNT_TOKENS_KEY, and loading
// puts them back into the account. An entry that still holds them in plain text is read as it is
// and moved into protected storage by the next write.
import { deleteProtected, readProtected, writeProtected } from "../lib/protectedStorage";
import { DEFAULT_USERNAME, type MicrosoftAccount, type StoredUserSettings } from "./types";

export const SETTINGS_KEY = "OstrelLauncher_settings";
export const ACCOUNT_TOKENS_KEY = "microsoft-account-tokens";

const ACCOUNT_ORDER = ["xuid", "exp", "uuid", "username", "accessToken", "refreshToken", "clientId"];

interface AccountTokens {
  uuid: unknown;
  accessToken: unknown;
  refreshToken: unknown;
}

function defaults(): StoredUserSettings {
  // clientToken holds its place (fourth) until a token is made for it.
  return {
    username: DEFAULT_USERNAME,
    allocatedRam: 4,
    authMethod: "offline",
    clientToken: undefined,
    developer_mode: false,
    launcher_logs: false,
    minimize_on_launch: false,
  };
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

function holdsTokens(account: Record<string, unknown>): boolean {
  return account.accessToken !== undefined || account.refreshToken !== undefined;
}

function tokensOf(account: unknown): AccountTokens | null {
  if (!isObject(account) || !holdsTokens(account)) return null;
  return { uuid: account.uuid, accessToken: account.accessToken, refreshToken: account.refreshToken };
}

// The account with its tokens put back, members in the record's own order.
function withTokens(account: Record<string, unknown>, tokens: { accessToken: string; refreshToken: string }) {
  const out: Record<string, unknown> = {};
  for (const key of ACCOUNT_ORDER) {
    if (key === "accessToken") out.accessToken = tokens.accessToken;
    else if (key === "refreshToken") out.refreshToken = tokens.refreshToken;
    else if (key in account) out[key] = account[key];
  }
  for (const key of Object.keys(account)) if (!(key in out)) out[key] = account[key];
  return out as MicrosoftAccount;
}

// The settings as the entry holds them: the account without its tokens.
export function withoutTokens(settings: StoredUserSettings): Record<string, unknown> {
  const account = settings.microsoftAccount;
  if (!isObject(account)) return settings;
  const { accessToken: _a, refreshToken: _r, ...rest } = account;
  return { ...settings, microsoftAccount: rest };
}

export function generateClientToken(): string {
  const bytes = new Uint8Array(24);
  crypto.getRandomValues(bytes);
  let binary = "";
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

let instance: UserSettingsStore | null = null;

export class UserSettingsStore {
  private settings: StoredUserSettings;
  // The protected value known to be stored (null: none known), and the queue of protected writes.
  private confirmed: string | null = null;
  private queue: Promise<void> = Promise.resolve();
  private migrateOnLoad = false;
  // Settled once the account's tokens are restored (or found missing); never rejects.
  readonly ready: Promise<void>;

  static getInstance(): UserSettingsStore {
    if (!instance) instance = new UserSettingsStore();
    return instance;
  }

  private constructor() {
    this.settings = this.loadUserSettings();
    this.ready = this.finishLoading();
  }

  getUserSettings(): StoredUserSettings {
    return { ...this.settings };
  }

  // Merges `partial` into the settings and writes them. The entry is written before this returns
  // unless the account's tokens changed: then it is written once they are in protected storage.
  // A failing write rejects; the in-memory copy keeps the merge.
  saveUserSettings(partial: Partial<StoredUserSettings>): Promise<void> {
    Object.assign(this.settings, partial);
    return this.persist();
  }

  loadUserSettings(): StoredUserSettings {
    try {
      const text = localStorage.getItem(SETTINGS_KEY);
      if (text) {
        const stored: unknown = JSON.parse(text);
        if (!isObject(stored)) throw new Error("the stored settings are not a JSON object");
        const settings: StoredUserSettings = { ...defaults(), ...stored };
        if (!settings.clientToken) {
          settings.clientToken = generateClientToken();
          if (tokensOf(settings.microsoftAccount)) {
            // Plain tokens: written once they are in protected storage (finishLoading).
            this.migrateOnLoad = true;
          } else {
            this.writeEntry(settings);
          }
        }
        return settings;
      }
    } catch (e) {
      console.error("Error loading user settings:", e);
    }
    const settings = defaults();
    settings.clientToken = generateClientToken();
    try {
      this.writeEntry(settings);
    } catch {
      // Ignored: the defaults serve this page load.
    }
    return settings;
  }

  generateClientToken(): string {
    return generateClientToken();
  }

  private writeEntry(settings: StoredUserSettings): void {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(withoutTokens(settings)));
  }

  private async finishLoading(): Promise<void> {
    const account = this.settings.microsoftAccount;
    if (!isObject(account)) return;
    if (!holdsTokens(account)) {
      await this.restoreTokens(account);
    } else if (this.migrateOnLoad) {
      try {
        await this.persist();
      } catch (e) {
        console.error("Error loading user settings:", e);
      }
    }
  }

  private async restoreTokens(account: Record<string, unknown>): Promise<void> {
    let reason: unknown;
    try {
      const text = await readProtected(ACCOUNT_TOKENS_KEY);
      if (text === null) {
        reason = "no tokens are stored for the account";
      } else {
        const tokens: unknown = JSON.parse(text);
        if (
          isObject(tokens) &&
          tokens.uuid === account.uuid &&
          typeof tokens.accessToken === "string" &&
          typeof tokens.refreshToken === "string"
        ) {
          if (this.settings.microsoftAccount === account) {
            this.settings.microsoftAccount = withTokens(account, {
              accessToken: tokens.accessToken,
              refreshToken: tokens.refreshToken,
            });
            this.confirmed = text;
          }
          return;
        }
        reason = "the stored tokens belong to another account";
      }
    } catch (e) {
      reason = e;
    }
    // Without its tokens the account cannot play: the player signs in again.
    console.error("Microsoft account tokens unavailable, signing out:", reason);
    if (this.settings.microsoftAccount !== account) return;
    delete this.settings.microsoftAccount;
    if (this.settings.authMethod === "microsoft") this.settings.authMethod = "offline";
    if (this.settings.username === account.username) this.settings.username = DEFAULT_USERNAME;
  }

  private async persist(): Promise<void> {
    if (this.protectedValue() !== this.confirmed) {
      const step = this.queue.then(() => this.syncProtected());
      this.queue = step.catch(() => undefined);
      await step;
    }
    this.writeEntry(this.settings);
  }

  private protectedValue(): string | null {
    const tokens = tokensOf(this.settings.microsoftAccount);
    return tokens ? JSON.stringify(tokens) : null;
  }

  // Brings protected storage in line with the tokens the settings hold when this step runs.
  private async syncProtected(): Promise<void> {
    const value = this.protectedValue();
    if (value === this.confirmed) return;
    if (value === null) await deleteProtected(ACCOUNT_TOKENS_KEY);
    else await writeProtected(ACCOUNT_TOKENS_KEY, value);
    this.confirmed = value;
  }
}

// Tests only: forget the page's store so that the next getInstance loads afresh.
export function resetUserSettingsStoreForTests(): void {
  instance = null;
}
