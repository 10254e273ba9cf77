import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { quietStartAnswers, shell } from "../../test/fakeIpc";
import { button, cleanup, click, flush, render } from "../../test/render";

vi.mock("../../lib/ipc", async () => (await import("../../test/fakeIpc")).ipcModule);
vi.mock("../../lib/navigation", () => ({ loadPage: vi.fn() }));

import { loadPage } from "../../lib/navigation";
import { LauncherProvider } from "../../state/launcher";
import { LauncherStore } from "../../state/launcherStore";
import { resetUserSettingsStoreForTests, SETTINGS_KEY, UserSettingsStore } from "../../state/settingsStore";
import type { GitHubRelease } from "../../state/types";
import { IndexGate } from "./IndexGate";

const ACCOUNT = {
  xuid: "x",
  exp: 2_000_000_000,
  uuid: "u",
  username: "Aurelia",
  accessToken: "AT",
  refreshToken: "RT",
  clientId: "c",
};

const release = (assets: Array<[string, string]>, body: string | null = "Correções\n  - item"): GitHubRelease => ({
  tag_name: "v0.9.0",
  name: "0.9.0",
  body,
  published_at: "2025-01-01T00:00:00Z",
  assets: assets.map(([name, url]) => ({ name, browser_download_url: url, size: 10 })),
});

beforeEach(() => {
  localStorage.clear();
  shell.reset();
  resetUserSettingsStoreForTests();
  vi.mocked(loadPage).mockClear();
  shell.onAll({ ...quietStartAnswers, "plugin:opener|open_url": null });
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function gate(stored?: Record<string, unknown>, releaseKnownFirst = false) {
  if (stored) localStorage.setItem(SETTINGS_KEY, JSON.stringify(stored));
  const settingsStore = UserSettingsStore.getInstance();
  await settingsStore.ready;
  const store = new LauncherStore({ settingsStore });
  if (releaseKnownFirst) await store.checkLauncherUpdate();
  const view = await render(
    <LauncherProvider store={store}>
      <IndexGate />
    </LauncherProvider>,
  );
  await flush(5);
  return view;
}

const LOGIN = "Entre com sua conta Microsoft para continuar";

describe("IndexGate", () => {
  it.each([
    { name: "no release", rel: null, screen: "login", url: null },
    {
      name: "the first installer in list order",
      rel: release([["notes.txt", "https://e.com/n"], ["setup.exe", "https://e.com/setup.exe"], ["setup.msi", "https://e.com/setup.msi"]]),
      screen: "update",
      url: "https://e.com/setup.exe",
    },
    { name: "only upper-case endings", rel: release([["SETUP.EXE", "https://e.com/a"], ["x.MSI", "https://e.com/b"]]), screen: "login", url: null },
    { name: "no assets", rel: release([]), screen: "login", url: null },
    {
      name: "an installer at an address that is not http(s) is passed over",
      rel: release([["a.msi", "file:///etc/passwd"], ["b.msi", "http://e.com/b.msi"]]),
      screen: "update",
      url: "http://e.com/b.msi",
    },
  ])("$name: $screen", async ({ rel, screen, url }) => {
    shell.on("check_launcher_update_command", rel);
    const { text, container } = await gate();
    expect(text().includes(LOGIN)).toBe(screen === "login");
    expect(text().includes("Nova Atualização Disponível")).toBe(screen === "update");
    if (url) {
      await click(button(container, "Atualizar"));
      expect(shell.called("plugin:opener|open_url")).toEqual([{ cmd: "plugin:opener|open_url", args: { url } }]);
    }
  });

  it.each([
    { body: "Correções\n  - item", notes: true },
    { body: null, notes: false },
    { body: "", notes: false },
  ])("release notes $body: block shown $notes", async ({ body, notes }) => {
    shell.on("check_launcher_update_command", release([["s.exe", "https://e.com/s.exe"]], body));
    const { text, container } = await gate();
    expect(text()).toContain("Versão v0.9.0 está disponível para download");
    expect(text()).toContain(
      "Recomendamos manter o launcher atualizado para ter acesso às últimas funcionalidades e correções.",
    );
    const block = container.querySelector("[data-release-notes]");
    expect(block !== null).toBe(notes);
    if (block) expect(block.textContent).toBe(body);
  });

  it("'Pular por enquanto' logs and shows the sign-in screen for the rest of the page load", async () => {
    shell.on("check_launcher_update_command", release([["s.exe", "https://e.com/s.exe"]]));
    const { text, container } = await gate();
    await click(button(container, "Pular por enquanto"));
    expect(console.log).toHaveBeenCalledWith("Atualização pulada");
    expect(text()).toContain(LOGIN);
  });

  it("a signed-in player shown the update first passes on to the home page once skipping it", async () => {
    shell.on("check_launcher_update_command", release([["s.exe", "https://e.com/s.exe"]]));
    const { container } = await gate({ username: "Zed", clientToken: "t" }, true);
    expect(loadPage).not.toHaveBeenCalled();
    await click(button(container, "Pular por enquanto"));
    expect(loadPage).toHaveBeenCalledWith("/home");
  });

  it("a refused download is logged and opens nothing else", async () => {
    shell.reject("plugin:opener|open_url", "Not allowed to open url x");
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    shell.on("check_launcher_update_command", release([["s.exe", "https://e.com/s.exe"]]));
    const { container, text } = await gate();
    await click(button(container, "Atualizar"));
    expect(console.error).toHaveBeenCalledWith("Erro ao abrir link de download:", "Not allowed to open url x");
    expect(open).not.toHaveBeenCalled();
    expect(text()).toContain("Nova Atualização Disponível");
  });
});

describe("LoginScreen", () => {
  it("shows its texts and the Microsoft button", async () => {
    const { text, container } = await gate();
    expect(text()).toContain("Ostrel Launcher");
    expect(text()).toContain(LOGIN);
    expect(text()).toContain(
      "Ao entrar, você concorda com nossos termos de uso e política de privacidade.Sua conta Microsoft será usada apenas para autenticação no Minecraft.",
    );
    expect(button(container, "Entrar com Microsoft")).not.toBeNull();
    expect(container.querySelectorAll("rect[fill]")).toHaveLength(4);
  });

  it.each([
    { username: "Zed", moves: true },
    { username: "", moves: true },
    { username: "OstrelPlayer", moves: false },
  ])("a stored name '$username' moves to /home: $moves", async ({ username, moves }) => {
    await gate({ username, clientToken: "t" });
    expect(vi.mocked(loadPage).mock.calls).toEqual(moves ? [["/home"]] : []);
  });

  it("signs in: the button waits, the account is stored without plain tokens, then /home", async () => {
    const code = shell.hold("open_microsoft_auth_modal");
    shell.on("authenticate_microsoft", ACCOUNT);
    const { container } = await gate();
    await click(button(container, "Entrar com Microsoft"));
    const waiting = button(container, "Autenticando...")!;
    expect(waiting.disabled).toBe(true);
    expect(waiting.querySelector("[data-spinner]")).not.toBeNull();
    code.answer("CODE");
    await flush(5);
    expect(shell.called("authenticate_microsoft")[0].args).toEqual({ code: "CODE" });
    const entry = localStorage.getItem(SETTINGS_KEY)!;
    expect(JSON.parse(entry)).toMatchObject({ username: "Aurelia", authMethod: "microsoft", microsoftAccount: { uuid: "u" } });
    expect(entry).not.toMatch(/"AT"|"RT"/);
    expect(loadPage).toHaveBeenCalledWith("/home");
  });

  it("a failed sign-in logs, leaves the settings and gives the button back", async () => {
    shell.reject("open_microsoft_auth_modal", "Authentication window was closed");
    const { container } = await gate();
    const before = localStorage.getItem(SETTINGS_KEY);
    await click(button(container, "Entrar com Microsoft"));
    expect(console.error).toHaveBeenCalledWith(
      "Falha na autenticação Microsoft:",
      new Error("Authentication failed: Authentication window was closed"),
    );
    expect(button(container, "Entrar com Microsoft")!.disabled).toBe(false);
    expect(localStorage.getItem(SETTINGS_KEY)).toBe(before);
    expect(loadPage).not.toHaveBeenCalled();
  });

  it("a failed sign-in tells the player why until dismissed or tried again", async () => {
    shell.reject("open_microsoft_auth_modal", "Authentication window was closed");
    const { container } = await gate();
    const notice = () => container.querySelector<HTMLElement>("[role=alert]");
    await click(button(container, "Entrar com Microsoft"));
    expect(notice()!.textContent).toBe(
      "Não foi possível entrar com a conta Microsoft.Authentication failed: Authentication window was closed",
    );
    await click(button(container, "Fechar aviso"));
    expect(notice()).toBeNull();

    await click(button(container, "Entrar com Microsoft"));
    expect(notice()).not.toBeNull();
    const held = shell.hold("open_microsoft_auth_modal");
    await click(button(container, "Entrar com Microsoft"));
    expect(notice()).toBeNull();
    held.fail("closed");
  });
});
