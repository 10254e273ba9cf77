import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { shell } from "../../test/fakeIpc";
import { button, cleanup, click, flush, render } from "../../test/render";

vi.mock("../../lib/ipc", async () => (await import("../../test/fakeIpc")).ipcModule);

import type { StoredUserSettings } from "../../state/types";
import { SettingsPanel, trackFill } from "./SettingsPanel";

const SETTINGS: StoredUserSettings = {
  username: "Aurelia",
  allocatedRam: 4,
  authMethod: "microsoft",
  clientToken: "tok",
  developer_mode: false,
  launcher_logs: true,
  minimize_on_launch: false,
  extra: "kept",
};

beforeEach(() => {
  shell.reset();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function panel(settings: StoredUserSettings = SETTINGS) {
  const props = {
    onBack: vi.fn(),
    updateUserSettings: vi.fn(async () => undefined),
    updateRootPath: vi.fn(async () => undefined),
  };
  const view = await render(<SettingsPanel {...props} userSettings={settings} root_dir="/games/ostrel" />);
  const slider = () => view.container.querySelector<HTMLInputElement>("input[type=range]")!;
  const scale = () => Array.from(view.container.querySelectorAll("[data-ram-scale] > span")).map((s) => s.textContent);
  const system = () => view.container.querySelector("[data-ram-system]")?.textContent ?? null;
  return { ...view, ...props, slider, scale, system };
}

async function slide(input: HTMLInputElement, value: string) {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await flush();
}

describe("memory", () => {
  it("while the memory request is out: 16 GB range, 'Detectando...', no system line", async () => {
    shell.hold("get_system_ram");
    const p = await panel();
    expect(p.slider().max).toBe("16");
    expect(p.scale()).toEqual(["1GB", "Detectando...", "16GB"]);
    expect(p.system()).toBeNull();
    expect(p.text()).toContain("Alocacao de Memoria");
    expect(p.text()).toContain("RAM AlocadaAjuste a memoria para o Minecraft");
    expect(p.container.querySelector("[data-ram-value]")!.textContent).toBe("4 GB");
  });

  it.each([
    { ram: 15.869141, max: "15.869141", scale: ["1GB", "8GB (Recomendado)", "15.869141GB"], system: "Sistema: 15.9 GB disponivel" },
    { ram: 24, max: "24", scale: ["1GB", "12GB (Recomendado)", "24GB"], system: "Sistema: 24.0 GB disponivel" },
    { ram: 64, max: "32", scale: ["1GB", "16GB (Recomendado)", "32GB"], system: "Sistema: 64.0 GB disponivel" },
    { ram: 3, max: "3", scale: ["1GB", "2GB (Recomendado)", "3GB"], system: "Sistema: 3.0 GB disponivel" },
    { ram: { reject: "sysinfo" }, max: "16", scale: ["1GB", "8GB (Recomendado)", "16GB"], system: "Sistema: 16.0 GB disponivel" },
  ])("a machine of $ram GiB: max $max", async ({ ram, max, scale, system }) => {
    if (typeof ram === "object") shell.reject("get_system_ram", ram.reject);
    else shell.on("get_system_ram", ram);
    const p = await panel();
    expect(shell.called("get_system_ram")).toEqual([{ cmd: "get_system_ram", args: {} }]);
    expect(p.slider().max).toBe(max);
    expect(p.slider().step).toBe("0.5");
    expect(p.slider().min).toBe("1");
    expect(p.scale()).toEqual(scale);
    expect(p.system()).toBe(system);
    if (typeof ram === "object") expect(console.error).toHaveBeenCalledWith("Erro ao detectar RAM do sistema:", "sysinfo");
  });

  it("the slider edits the copy; 'Salvar' stores the whole copy and closes, 'Voltar' only closes", async () => {
    shell.on("get_system_ram", 16);
    const p = await panel();
    await slide(p.slider(), "9.5");
    expect(p.container.querySelector("[data-ram-value]")!.textContent).toBe("9.5 GB");
    await click(button(p.container, "Voltar"));
    expect(p.onBack).toHaveBeenCalledTimes(1);
    expect(p.updateUserSettings).not.toHaveBeenCalled();
    await click(button(p.container, "Salvar"));
    expect(p.updateUserSettings).toHaveBeenCalledWith({ ...SETTINGS, allocatedRam: 9.5 });
    expect(p.onBack).toHaveBeenCalledTimes(2);
  });

  it("a stored value above the maximum stays until the slider moves", async () => {
    shell.on("get_system_ram", 8);
    const p = await panel({ ...SETTINGS, allocatedRam: 12 });
    expect(p.container.querySelector("[data-ram-value]")!.textContent).toBe("12 GB");
    expect(p.slider().style.background).toContain("#ea580c 157");
    await click(button(p.container, "Salvar"));
    expect(p.updateUserSettings).toHaveBeenCalledWith(expect.objectContaining({ allocatedRam: 12 }));
  });

  it.each([
    { value: 4, min: 1, max: 16, p: 20 },
    { value: 1, min: 1, max: 16, p: 0 },
    { value: 16, min: 1, max: 16, p: 100 },
  ])("track fill at $value of $min..$max is orange to $p%", ({ value, min, max, p }) => {
    expect(trackFill(value, min, max)).toBe(
      `linear-gradient(to right, #f97316 0%, #ea580c ${p}%, #1f2937 ${p}%, #1f2937 100%)`,
    );
  });
});

describe("launcher tab", () => {
  const open = async (p: Awaited<ReturnType<typeof panel>>) => click(button(p.container, "Launcher"));

  it("shows the root, the three switches and their states; toggles reach the saved copy", async () => {
    shell.on("get_system_ram", 16);
    const p = await panel({ ...SETTINGS, minimize_on_launch: undefined });
    await open(p);
    expect(p.text()).toContain("Configuracao do Launcher");
    expect(p.text()).toContain("Caminho de InstalacaoLocal onde as instancias sao armazenadas");
    expect(p.container.querySelector("[data-root-dir]")!.textContent).toBe("/games/ostrel");
    const switches = Array.from(p.container.querySelectorAll<HTMLButtonElement>("button[role=switch]"));
    expect(switches.map((s) => [s.getAttribute("aria-label"), s.dataset.state])).toEqual([
      ["Modo Desenvolvedor", "unchecked"],
      ["Logs do Launcher", "checked"],
      ["Minimizar ao Abrir Minecraft", "unchecked"],
    ]);
    for (const text of [
      "Recursos avancados de depuracao",
      "Registra eventos detalhados",
      "O launcher sera minimizado quando o jogo iniciar",
    ])
      expect(p.text()).toContain(text);
    expect(switches[2].className).toContain("data-[state=checked]:bg-green-500");
    expect(switches[2].className).not.toContain("data-[state=checked]:bg-orange-500");
    expect(switches[0].className).toContain("data-[state=checked]:bg-orange-500");
    await click(switches[0]);
    await click(switches[1]);
    await click(switches[2]);
    await click(button(p.container, "Salvar"));
    expect(p.updateUserSettings).toHaveBeenCalledWith({
      ...SETTINGS,
      developer_mode: true,
      launcher_logs: false,
      minimize_on_launch: true,
    });
  });

  it.each([
    { name: "a chosen folder changes the root", answer: "/mnt/games", root: ["/mnt/games"] },
    { name: "a cancelled picker changes nothing", answer: null, root: [] },
    { name: "an empty answer changes nothing", answer: "", root: [] },
    { name: "a failed picker changes nothing", answer: { reject: "no display" }, root: [] },
  ])("$name", async ({ answer, root }) => {
    shell.on("get_system_ram", 16);
    if (answer && typeof answer === "object") shell.reject("plugin:dialog|open", answer.reject);
    else shell.on("plugin:dialog|open", answer);
    const p = await panel();
    await open(p);
    await click(button(p.container, "Alterar"));
    await flush();
    expect(shell.called("plugin:dialog|open")[0].args).toEqual({
      options: { multiple: false, directory: true, defaultPath: "/games/ostrel" },
    });
    expect(p.updateRootPath.mock.calls.map((c: unknown[]) => c[0])).toEqual(root);
  });
});

it("the about tab shows the fixed version and the recent improvements", async () => {
  shell.on("get_system_ram", 16);
  const p = await panel();
  await click(button(p.container, "Sobre"));
  expect(p.text()).toContain("Sobre o Launcher");
  expect(p.text()).toContain("Ostrel LauncherVersaov2025.11.12Melhorias RecentesRebranding visual completo");
  expect(shell.called("plugin:app|version")).toHaveLength(0);
  expect(p.text()).toContain("Configurações");
  expect(p.text()).toContain("Configure as preferências do launcher");
});
