import { beforeEach, describe, expect, it, vi } from "vitest";
import { shell } from "../test/fakeIpc";

vi.mock("../lib/ipc", async () => (await import("../test/fakeIpc")).ipcModule);

import { AuthService } from "./authService";
import type { MicrosoftAccount } from "./types";

const ACCOUNT: MicrosoftAccount = {
  xuid: "x",
  exp: 100,
  uuid: "u",
  username: "Aurelia",
  accessToken: "a",
  refreshToken: "r",
  clientId: "c",
};
const FRESH = { ...ACCOUNT, exp: 200, accessToken: "a2", refreshToken: "r2" };

beforeEach(() => {
  shell.reset();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

const auth = () => AuthService.getInstance();

describe("AuthService commands", () => {
  it.each([
    { method: "createMicrosoftAuthLink", arg: undefined, cmd: "create_microsoft_auth_link", args: {}, prefix: "Failed to create Microsoft auth link: " },
    { method: "authenticateMicrosoft", arg: "CODE", cmd: "authenticate_microsoft", args: { code: "CODE" }, prefix: "Failed to authenticate with Microsoft: " },
    { method: "refreshMicrosoftToken", arg: "RT", cmd: "refresh_microsoft_token", args: { refreshToken: "RT" }, prefix: "Failed to refresh Microsoft token: " },
    { method: "validateMicrosoftToken", arg: 123, cmd: "validate_microsoft_token", args: { exp: 123 }, prefix: "Failed to validate Microsoft token: " },
    { method: "extractCodeFromUrl", arg: "http://x/?code=1", cmd: "extract_code_from_redirect_url", args: { url: "http://x/?code=1" }, prefix: "Failed to extract code: " },
  ] as const)("$method sends $cmd and prefixes its failure", async ({ method, arg, cmd, args, prefix }) => {
    shell.on(cmd, "ANSWER");
    const call = () => (auth()[method] as (a?: unknown) => Promise<unknown>)(arg);
    await expect(call()).resolves.toBe("ANSWER");
    expect(shell.calls).toEqual([{ cmd, args }]);
    shell.reject(cmd, "backend says no");
    await expect(call()).rejects.toThrow(new Error(prefix + "backend says no"));
  });

  it("signs in through the sign-in window, then the account chain", async () => {
    shell.on("open_microsoft_auth_modal", "THE-CODE");
    shell.on("authenticate_microsoft", ACCOUNT);
    await expect(auth().authenticateWithMicrosoftModal()).resolves.toEqual(ACCOUNT);
    expect(shell.calls).toEqual([
      { cmd: "open_microsoft_auth_modal", args: {} },
      { cmd: "authenticate_microsoft", args: { code: "THE-CODE" } },
    ]);
  });

  it.each([
    { step: "the window", fail: "open_microsoft_auth_modal", text: "Authentication window was closed" },
    { step: "the chain", fail: "authenticate_microsoft", text: "Failed to authenticate with Microsoft: boom" },
  ])("a failure of $step rejects with 'Authentication failed: '", async ({ fail, text }) => {
    shell.on("open_microsoft_auth_modal", "C");
    shell.on("authenticate_microsoft", ACCOUNT);
    shell.reject(fail, text);
    await expect(auth().authenticateWithMicrosoftModal()).rejects.toThrow(new Error("Authentication failed: " + text));
    expect(console.error).toHaveBeenCalledWith("Error during Microsoft authentication:", text);
  });
});

describe("checkAndRefreshToken", () => {
  it.each([
    { name: "a valid token: only the validation, the same account", valid: true, refresh: FRESH, answer: ACCOUNT, cmds: ["validate_microsoft_token"] },
    { name: "an expired token: refreshed", valid: false, refresh: FRESH, answer: FRESH, cmds: ["validate_microsoft_token", "refresh_microsoft_token"] },
    { name: "a failed validation: null, no refresh", valid: { reject: "invalid args" }, refresh: FRESH, answer: null, cmds: ["validate_microsoft_token"] },
    { name: "a failed refresh: null", valid: false, refresh: { reject: "expired" }, answer: null, cmds: ["validate_microsoft_token", "refresh_microsoft_token"] },
  ])("$name", async ({ valid, refresh, answer, cmds }) => {
    const set = (cmd: string, v: unknown) =>
      v && typeof v === "object" && "reject" in v ? shell.reject(cmd, (v as { reject: unknown }).reject) : shell.on(cmd, v);
    set("validate_microsoft_token", valid);
    set("refresh_microsoft_token", refresh);
    await expect(auth().checkAndRefreshToken(ACCOUNT)).resolves.toEqual(answer);
    expect(shell.commands()).toEqual(cmds);
    if (cmds.includes("refresh_microsoft_token")) expect(shell.calls[1].args).toEqual({ refreshToken: "r" });
    expect(shell.calls[0].args).toEqual({ exp: 100 });
  });
});
