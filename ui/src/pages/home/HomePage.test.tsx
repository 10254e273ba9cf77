import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { quietStartAnswers, shell } from "../../test/fakeIpc";
import { button, cleanup, click, flush, render } from "../../test/render";

vi.mock("../../lib/ipc", async () => (await import("../../test/fakeIpc")).ipcModule);
vi.mock("../../lib/navigation", () => ({ loadPage: vi.fn() }));
vi.mock("react-hot-toast", () => ({ default: vi.fn(), Toaster: () => null }));

import toast from "react-hot-toast";
import { LauncherProvider } from "../../state/launcher";
import { LauncherStore } from "../../state/launcherStore";
import { resetUserSettingsStoreForTests, SETTINGS_KEY, UserSettingsStore } from "../../state/settingsStore";
import { HomePage, MODPACK_CHECK_INTERVAL_MS } from "./HomePage";

let store: LauncherStore;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "clearTimeout", "clearInterval", "Date"] });
  localStorage.clear();
  shell.reset();
  resetUserSettingsStoreForTests();
  vi.mocked(toast).mockClear();
  shell.onAll({
    ...quietStartAnswers,
    update_modpack: null,
    verify_modpack: true,
    launch_ostrel: null,
    get_system_ram: 16,
  });
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function home(stored: Record<string, unknown> = { username: "Aurelia", clientToken: "t" }) {
  localStorage.setItem(SETTINGS_KEY, JSON.stringify(stored));
  const settingsStore = UserSettingsStore.getInstance();
  await settingsStore.ready;
  store = new LauncherStore({ settingsStore });
  const view = await render(
    <LauncherProvider store={store}>
      <HomePage />
    </LauncherProvider>,
  );
  await flush(5);
  return view;
}

const messages = () => store.getValues().logs.map((l) => l.message);
const notice = (container: HTMLElement) => container.querySelector<HTMLElement>("[role=alert]");
const count = (line: string) => messages().filter((m) => m === line).length;
const tick = async (ms = MODPACK_CHECK_INTERVAL_MS) => {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  await flush(5);
};
// Console lines reach the page at the next frame.
const frame = async () => {
  await act(async () => {
    await new Promise((r) => requestAnimationFrame(() => r(undefined)));
  });
  await flush();
};
const ANNOUNCED = "[Launcher] Atualização disponível no modpack";

describe("HomePage", () => {
  it("logs the version once it mounts, or why it could not", async () => {
    await home();
    expect(messages()).toContain("[Launcher] Versão: V0.8.3");
    cleanup();
    shell.reject("plugin:app|version", "Command plugin:app|version not allowed by ACL");
    resetUserSettingsStoreForTests();
    await home();
    expect(messages()).toContain("[Launcher] Erro ao obter versão: Command plugin:app|version not allowed by ACL");
  });

  it("checks the modpack at mount and every 300 s; announces a pending update once per finding", async () => {
    shell.on("check_manifest_update", true);
    const { container } = await home();
    expect(container.querySelector("[data-action=update]")).not.toBeNull();
    expect(store.getValues().progressStatus).toBe("modpack_update");
    expect(count(ANNOUNCED)).toBe(1);
    await tick();
    expect(count(ANNOUNCED)).toBe(1);
    shell.on("check_manifest_update", false);
    await tick();
    expect(container.querySelector("[data-action=update]")).toBeNull();
    expect(store.getValues().progressStatus).toBe("launch");
    shell.on("check_manifest_update", true);
    await tick();
    expect(count(ANNOUNCED)).toBe(2);
  });

  it("a check that finds an update while the game runs leaves the status", async () => {
    shell.on("is_minecraft_running", true);
    const { container } = await home();
    expect(store.getValues().progressStatus).toBe("launched");
    shell.hold("is_minecraft_running"); // later polls stay out: the game keeps running
    shell.on("check_manifest_update", true);
    await tick();
    expect(store.getValues().progressStatus).toBe("launched");
    expect(count(ANNOUNCED)).toBe(1);
    const update = container.querySelector<HTMLButtonElement>("[data-action=update]")!;
    expect(update.disabled).toBe(true);
    expect(container.querySelector("[data-action=play]")!.textContent).toBe("Executando");
  });

  it("a failed check is logged and changes nothing", async () => {
    shell.reject("check_manifest_update", false);
    const { container } = await home();
    expect(console.error).toHaveBeenCalledWith("Erro ao verificar atualização:", false);
    expect(messages()).toContain("[Launcher] Erro ao verificar atualização: false");
    expect(container.querySelector("[data-action=update]")).toBeNull();
  });

  it("play while an update is pending asks to wait; without one it launches", async () => {
    shell.on("check_manifest_update", true);
    const { container } = await home();
    await click(container.querySelector("[data-action=play]"));
    expect(toast).toHaveBeenCalledWith("Aguarde a operação em andamento...", { position: "top-center" });
    expect(shell.called("launch_ostrel")).toHaveLength(0);
    shell.on("check_manifest_update", false);
    await tick();
    await click(container.querySelector("[data-action=play]"));
    expect(shell.called("launch_ostrel")).toHaveLength(1);
  });

  it("the update button updates, checks again and shows the success toast", async () => {
    shell.on("check_manifest_update", true);
    const { container } = await home();
    shell.on("check_manifest_update", false);
    await click(container.querySelector("[data-action=update]"));
    await flush(5);
    expect(messages()).toContain("[Launcher] Iniciando atualização do modpack...");
    expect(shell.commands()).toEqual(expect.arrayContaining(["update_modpack", "verify_modpack"]));
    expect(toast).toHaveBeenCalledWith("Modpack atualizado com sucesso!", { icon: "✅", position: "top-center" });
    expect(container.querySelector("[data-action=update]")).toBeNull();
    expect(store.getValues().progressStatus).toBe("launch");
  });

  it.each([
    {
      name: "files that could not be downloaded",
      answers: () =>
        shell.on("update_modpack", async () => {
          await flush();
          shell.emit("minecraft-progress", { message: "Download complete", percentage: 100, current: 10, total: 10, component: "launch" });
          throw "Failed to launch modpack: 1 of 10 files could not be downloaded: mods/x.jar (Download failed with status code: 404 Not Found)";
        }),
      reason: "Failed to launch modpack: 1 of 10 files could not be downloaded: mods/x.jar (Download failed with status code: 404 Not Found)",
    },
    {
      name: "files that do not verify",
      answers: () => {
        shell.on("update_modpack", async () => {
          await flush();
          shell.emit("minecraft-progress", { message: "Download complete", percentage: 100, current: 10, total: 10, component: "launch" });
          return null;
        });
        shell.on("verify_modpack", false);
      },
      reason: "Modpack update completed but verification failed.",
    },
  ])("an update that failed ($name) shows its notice and no completion text", async ({ answers, reason }) => {
    shell.on("check_manifest_update", true);
    const { container } = await home();
    answers();
    await click(container.querySelector("[data-action=update]"));
    await flush(5);
    expect(notice(container)!.textContent).toBe("Não foi possível atualizar o modpack." + reason);
    expect(container.querySelector("[data-progress-text]")!.textContent).toBe("Pronto para iniciar");
    expect(container.textContent).not.toContain("Concluído");
    expect(container.querySelector("[data-progress-percent]")).toBeNull();
    expect(toast).not.toHaveBeenCalled();
  });

  it.each([
    { developer: false, lines: [{ type: "minecraft", message: "x" }], console: false, width: "w-[400px]" },
    { developer: true, lines: [], console: false, width: "w-[400px]" },
    { developer: true, lines: [{ type: "launcher", message: "[Launcher] a" }], console: "empty", width: "w-[300px]" },
    { developer: true, lines: [{ type: "minecraft", message: "game" }], console: true, width: "w-[300px]" },
  ])("developer mode $developer with $lines.length line(s): console $console", async ({ developer, lines, console: shown, width }) => {
    await home({ username: "Aurelia", clientToken: "t", developer_mode: developer });
    // Only the test's own lines.
    act(() => {
      (store as unknown as { values: { logs: unknown[] } }).values.logs = [];
      store.setProgressStatus("idle");
    });
    for (const l of lines) act(() => store.updateLogs(l));
    await frame();
    const c = document.querySelector("[data-content]")!;
    expect(c.querySelector("[data-team-panel]")!.className).toContain(width);
    const column = c.querySelector("[data-console-column]");
    expect(column === null ? false : column.querySelector("[data-console]") ? true : "empty").toBe(shown);
  });

  it("the settings button swaps in the settings panel; 'Voltar' brings the content back", async () => {
    const { container } = await home();
    await click(button(container, "Configurações"));
    await tick(600);
    expect(container.querySelector("[data-settings]")).not.toBeNull();
    expect(container.querySelector("[data-content]")).toBeNull();
    await click(button(container, "Voltar"));
    await tick(600);
    expect(container.querySelector("[data-settings]")).toBeNull();
    expect(container.querySelector("[data-content]")).not.toBeNull();
  });

  it("tells why a launch, an update or a check failed, without developer mode; the console lines stay", async () => {
    shell.reject("launch_ostrel", "Failed to launch modpack: no Java");
    const { container } = await home();
    expect(notice(container)).toBeNull();
    await click(container.querySelector("[data-action=play]"));
    expect(notice(container)!.dataset.failure).toBe("launch");
    expect(notice(container)!.textContent).toBe("Não foi possível iniciar o jogo.Failed to launch modpack: no Java");
    expect(messages()).toContain("[Launcher] launch_ostrel error=Failed to launch modpack: no Java");
    await click(container.querySelector("button[aria-label='Fechar aviso']"));
    expect(notice(container)).toBeNull();

    shell.reject("check_manifest_update", false);
    await tick();
    expect(notice(container)!.dataset.failure).toBe("check");
    expect(messages()).toContain("[Launcher] Erro ao verificar atualização: false");
    shell.on("check_manifest_update", true);
    await tick();
    expect(notice(container)).toBeNull();

    shell.reject("update_modpack", "Failed to fetch manifest: timed out");
    await click(container.querySelector("[data-action=update]"));
    expect(notice(container)!.textContent).toBe("Não foi possível atualizar o modpack.Failed to fetch manifest: timed out");
  });
});
