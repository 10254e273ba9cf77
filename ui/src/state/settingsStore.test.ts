import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settle, shell } from "../test/fakeIpc";

vi.mock("../lib/ipc", async () => (await import("../test/fakeIpc")).ipcModule);

import { PROTECTED_STORAGE_TIMEOUT_MS } from "../lib/protectedStorage";
import {
  ACCOUNT_TOKENS_KEY,
  generateClientToken,
  resetUserSettingsStoreForTests,
  SETTINGS_KEY,
  UserSettingsStore,
} from "./settingsStore";

const ACCOUNT = {
  xuid: "2535400000000001",
  exp: 1_900_000_000,
  uuid: "0f4b1c2d-aaaa-bbbb-cccc-000000000001",
  username: "Aurelia",
  accessToken: "ACCESS-SECRET-1",
  refreshToken: "REFRESH-SECRET-1",
  clientId: "client-1",
};
const { accessToken: _a, refreshToken: _r, ...ACCOUNT_IN_ENTRY } = ACCOUNT;
const TOKENS_VALUE = JSON.stringify({ uuid: ACCOUNT.uuid, accessToken: ACCOUNT.accessToken, refreshToken: ACCOUNT.refreshToken });

const entry = () => localStorage.getItem(SETTINGS_KEY);
const entryObject = () => JSON.parse(entry() ?? "null") as Record<string, unknown>;
const setEntry = (v: unknown) => localStorage.setItem(SETTINGS_KEY, typeof v === "string" ? v : JSON.stringify(v));

async function freshStore() {
  resetUserSettingsStoreForTests();
  const store = UserSettingsStore.getInstance();
  await store.ready;
  return store;
}

beforeEach(() => {
  localStorage.clear();
  shell.reset();
  resetUserSettingsStoreForTests();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const DEFAULTS = {
  username: "OstrelPlayer",
  allocatedRam: 4,
  authMethod: "offline",
  developer_mode: false,
  launcher_logs: false,
  minimize_on_launch: false,
};

describe("loading the stored settings", () => {
  it.each([
    { name: "no entry", stored: null, expected: DEFAULTS, error: false },
    { name: "an empty entry", stored: "", expected: DEFAULTS, error: false },
    { name: "an empty object", stored: "{}", expected: DEFAULTS, error: false },
    { name: "text that is not JSON", stored: "{oops", expected: DEFAULTS, error: true },
    { name: "JSON that is not an object", stored: "[1,2]", expected: DEFAULTS, error: true },
    {
      name: "an empty client token",
      stored: JSON.stringify({ username: "Zed", clientToken: "", developer_mode: true }),
      expected: { ...DEFAULTS, username: "Zed", developer_mode: true },
      error: false,
    },
    {
      name: "a stored null wins over the default",
      stored: JSON.stringify({ launcher_logs: null }),
      expected: { ...DEFAULTS, launcher_logs: null },
      error: false,
    },
  ])("$name: defaults over it, a new client token, written back", async ({ stored, expected, error }) => {
    if (stored !== null) setEntry(stored);
    const store = await freshStore();
    const s = store.getUserSettings();
    const { clientToken, ...rest } = s;
    expect(rest).toEqual(expected);
    expect(clientToken).toMatch(/^[A-Za-z0-9_-]{32}$/);
    expect(entryObject()).toEqual(s);
    // The seven members first, in their order.
    expect(Object.keys(entryObject()).slice(0, 7)).toEqual([
      "username",
      "allocatedRam",
      "authMethod",
      "clientToken",
      "developer_mode",
      "launcher_logs",
      "minimize_on_launch",
    ]);
    expect(vi.mocked(console.error).mock.calls.some((c) => c[0] === "Error loading user settings:")).toBe(error);
  });

  it("keeps a stored client token and members it does not know, through later saves", async () => {
    setEntry({ username: "Zed", clientToken: "tok", extra: { a: 1 }, allocatedRam: 6 });
    const store = await freshStore();
    expect(entryObject()).toEqual({ username: "Zed", clientToken: "tok", extra: { a: 1 }, allocatedRam: 6 });
    await store.saveUserSettings({ developer_mode: true });
    expect(entryObject()).toMatchObject({ clientToken: "tok", extra: { a: 1 }, allocatedRam: 6, developer_mode: true });
    expect(store.getUserSettings().clientToken).toBe("tok");
  });

  it("answers copies: changing one does not reach the store", async () => {
    const store = await freshStore();
    const copy = store.getUserSettings();
    copy.username = "Changed";
    expect(store.getUserSettings().username).toBe("OstrelPlayer");
  });

  it("makes client tokens of 32 URL-safe characters, each new", () => {
    const tokens = new Set(Array.from({ length: 200 }, () => generateClientToken()));
    expect(tokens.size).toBe(200);
    for (const t of tokens) expect(t).toMatch(/^[A-Za-z0-9_-]{32}$/);
  });
});

describe("saving", () => {
  it("merges over the settings, adds new members after the others, and writes before returning", async () => {
    const store = await freshStore();
    void store.saveUserSettings({ allocatedRam: 8.5, newMember: "x" });
    // No account tokens changed: the entry is already written.
    expect(entryObject()).toMatchObject({ allocatedRam: 8.5, newMember: "x" });
    expect(Object.keys(entryObject()).at(-1)).toBe("newMember");
  });

  it("keeps the account's tokens out of the entry and in protected storage; loading brings them back", async () => {
    const store = await freshStore();
    await store.saveUserSettings({ authMethod: "microsoft", microsoftAccount: ACCOUNT, username: ACCOUNT.username });
    const raw = entry()!;
    expect(raw).not.toContain(ACCOUNT.accessToken);
    expect(raw).not.toContain(ACCOUNT.refreshToken);
    expect(entryObject().microsoftAccount).toEqual(ACCOUNT_IN_ENTRY);
    expect(shell.secrets.get(ACCOUNT_TOKENS_KEY)).toBe(TOKENS_VALUE);
    // In memory the account stays whole.
    expect(store.getUserSettings().microsoftAccount).toEqual(ACCOUNT);

    const again = await freshStore();
    const loaded = again.getUserSettings();
    expect(loaded.microsoftAccount).toEqual(ACCOUNT);
    expect(Object.keys(loaded.microsoftAccount!)).toEqual(Object.keys(ACCOUNT));
    expect(loaded.username).toBe("Aurelia");
    expect(loaded.authMethod).toBe("microsoft");
  });

  it("writes the tokens once: a save that leaves them alone does not call protected storage", async () => {
    const store = await freshStore();
    await store.saveUserSettings({ microsoftAccount: ACCOUNT });
    const before = shell.called("plugin:secrets|set").length;
    await store.saveUserSettings({ developer_mode: true });
    expect(shell.called("plugin:secrets|set").length).toBe(before);
  });

  it("a failing protected write rejects and leaves the entry as it was", async () => {
    const store = await freshStore();
    const before = entry();
    shell.reject("plugin:secrets|set", "secret service is locked");
    await expect(store.saveUserSettings({ microsoftAccount: ACCOUNT, username: "Aurelia" })).rejects.toBe(
      "secret service is locked",
    );
    expect(entry()).toBe(before);
    // The in-memory copy holds the merge.
    expect(store.getUserSettings().username).toBe("Aurelia");
  });

  it("overlapping saves leave the newest tokens in protected storage", async () => {
    const store = await freshStore();
    const second = { ...ACCOUNT, accessToken: "ACCESS-2", refreshToken: "REFRESH-2", exp: ACCOUNT.exp + 10 };
    // Protected writes finish only when released, in the order they were sent.
    const releases: Array<() => void> = [];
    const written: string[] = [];
    shell.on("plugin:secrets|set", ({ key, value }: Record<string, unknown>) =>
      new Promise((ok) =>
        releases.push(() => {
          written.push(String(value));
          shell.secrets.set(String(key), String(value));
          ok(null);
        }),
      ),
    );
    const a = store.saveUserSettings({ microsoftAccount: ACCOUNT });
    await settle();
    const b = store.saveUserSettings({ microsoftAccount: second });
    while (releases.length) {
      releases.shift()!();
      await settle(10);
    }
    await Promise.all([a, b]);
    expect(written.map((w) => JSON.parse(w).accessToken)).toEqual(["ACCESS-SECRET-1", "ACCESS-2"]);
    expect(JSON.parse(shell.secrets.get(ACCOUNT_TOKENS_KEY)!).accessToken).toBe("ACCESS-2");
    expect(entryObject().microsoftAccount).toMatchObject({ exp: ACCOUNT.exp + 10 });
  });

  it("removing the account removes its tokens from protected storage", async () => {
    const store = await freshStore();
    await store.saveUserSettings({ microsoftAccount: ACCOUNT });
    await store.saveUserSettings({ microsoftAccount: null });
    expect(shell.secrets.has(ACCOUNT_TOKENS_KEY)).toBe(false);
    expect(shell.called("plugin:secrets|delete")).toHaveLength(1);
  });
});

describe("an entry that still holds the tokens in plain text", () => {
  const plain = { ...DEFAULTS, clientToken: "tok", authMethod: "microsoft", username: "Aurelia", microsoftAccount: ACCOUNT };

  it("is read unchanged, and the next write moves the tokens into protected storage", async () => {
    setEntry(plain);
    const store = await freshStore();
    expect(store.getUserSettings().microsoftAccount).toEqual(ACCOUNT);
    expect(entryObject()).toEqual(plain);
    expect(shell.commands()).toEqual([]);

    await store.saveUserSettings({ developer_mode: true });
    expect(entry()).not.toContain("SECRET");
    expect(shell.secrets.get(ACCOUNT_TOKENS_KEY)).toBe(TOKENS_VALUE);
    expect((await freshStore()).getUserSettings().microsoftAccount).toEqual(ACCOUNT);
  });

  it("without a client token, is migrated by the write that adds the token", async () => {
    const { clientToken: _c, ...noToken } = plain;
    setEntry(noToken);
    const store = await freshStore();
    expect(entry()).not.toContain("SECRET");
    expect(entryObject().clientToken).toBe(store.getUserSettings().clientToken);
    expect(shell.secrets.get(ACCOUNT_TOKENS_KEY)).toBe(TOKENS_VALUE);
  });

  it("stays as it is while protected storage refuses the tokens", async () => {
    setEntry(plain);
    const store = await freshStore();
    shell.reject("plugin:secrets|set", "no secret service");
    await expect(store.saveUserSettings({ developer_mode: true })).rejects.toBe("no secret service");
    expect(entryObject()).toEqual(plain);
  });
});

describe("an entry whose account's tokens cannot be restored", () => {
  const signedIn = { ...DEFAULTS, clientToken: "tok", authMethod: "microsoft", username: "Aurelia", microsoftAccount: ACCOUNT_IN_ENTRY };

  it.each([
    { name: "nothing stored", setup: () => undefined },
    {
      name: "tokens of another account",
      setup: () => shell.secrets.set(ACCOUNT_TOKENS_KEY, JSON.stringify({ uuid: "other", accessToken: "a", refreshToken: "r" })),
    },
    { name: "stored text that is not JSON", setup: () => shell.secrets.set(ACCOUNT_TOKENS_KEY, "garbage") },
    { name: "the service refuses", setup: () => shell.reject("plugin:secrets|get", "Command plugin:secrets|get not found") },
  ])("$name: loads signed out, the entry untouched", async ({ setup }) => {
    setEntry(signedIn);
    setup();
    const s = (await freshStore()).getUserSettings();
    expect(s.microsoftAccount).toBeUndefined();
    expect(s.authMethod).toBe("offline");
    expect(s.username).toBe("OstrelPlayer");
    expect(entryObject()).toEqual(signedIn);
  });

  it("a service that never answers does not hold the page beyond the time limit", async () => {
    vi.useFakeTimers();
    setEntry(signedIn);
    shell.hold("plugin:secrets|get");
    resetUserSettingsStoreForTests();
    const store = UserSettingsStore.getInstance();
    let done = false;
    void store.ready.then(() => (done = true));
    await vi.advanceTimersByTimeAsync(PROTECTED_STORAGE_TIMEOUT_MS - 1);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
    expect(store.getUserSettings().username).toBe("OstrelPlayer");
  });

  it("a logged-out player keeps the name and sign-in method", async () => {
    setEntry({ ...signedIn, authMethod: "offline", username: "OstrelPlayer" });
    const s = (await freshStore()).getUserSettings();
    expect(s.microsoftAccount).toBeUndefined();
    expect(s.username).toBe("OstrelPlayer");
  });
});
