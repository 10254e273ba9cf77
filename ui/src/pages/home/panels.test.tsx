import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { shell } from "../../test/fakeIpc";
import { button, cleanup, click, flush, render } from "../../test/render";

vi.mock("../../lib/ipc", async () => (await import("../../test/fakeIpc")).ipcModule);

import { avatarServiceUrl, communityInviteUrl } from "../../config";
import type { LogEntry } from "../../state/types";
import { ConsolePanel } from "./ConsolePanel";
import { ProfileColumn } from "./ProfileColumn";
import { TeamPanel } from "./TeamPanel";

beforeEach(() => {
  shell.reset();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const LOGS: LogEntry[] = [
  { type: "launcher", message: "[Launcher] Root Dir: /x" },
  { type: "minecraft", message: "[main/INFO]: Loading  mods\n  second line" },
  { type: "other", message: "never shown" },
  { type: "launcher", message: "[Launcher:Zund] Fetching root dir..." },
];

describe("ConsolePanel", () => {
  it.each([
    { name: "game lines only", logs: LOGS, launcherLogs: false, shown: [LOGS[1]] },
    { name: "with the launcher's lines", logs: LOGS, launcherLogs: true, shown: [LOGS[0], LOGS[1], LOGS[3]] },
    { name: "nothing to show", logs: [LOGS[0], LOGS[2]], launcherLogs: false, shown: [] },
  ])("$name", async ({ logs, launcherLogs, shown }) => {
    const { container } = await render(<ConsolePanel logs={logs} launcher_logs={launcherLogs} />);
    const lines = Array.from(container.querySelectorAll<HTMLElement>("[data-console-body] [data-type]"));
    expect(lines.map((l) => ({ type: l.dataset.type, message: l.textContent }))).toEqual(shown);
    if (shown.length === 0) expect(container.innerHTML).toBe("");
    else expect(container.textContent).toContain("Console");
    for (const l of lines) expect(l.className).toContain(l.dataset.type === "minecraft" ? "text-emerald-400" : "text-orange-400");
  });
});

describe("ConsolePanel as the list slides", () => {
  it("shows every line in order while lines come and the oldest go, whatever the filter", async () => {
    const all: LogEntry[] = Array.from({ length: 700 }, (_, i) => ({
      type: i % 3 === 0 ? "launcher" : "minecraft",
      message: `line ${i}`,
    }));
    const shown = () => Array.from(container.querySelectorAll("[data-console-body] [data-type]")).map((d) => d.textContent);
    const expected = (logs: LogEntry[], launcher: boolean) =>
      logs.filter((l) => l.type === "minecraft" || launcher).map((l) => l.message);
    const { container, rerender } = await render(<ConsolePanel logs={all.slice(0, 250)} launcher_logs={false} />);
    for (const [from, to, launcher] of [
      [0, 251, false],
      [40, 420, false],
      [40, 420, true],
      [130, 430, true],
      [330, 700, false],
    ] as const) {
      await rerender(<ConsolePanel logs={all.slice(from, to)} launcher_logs={launcher} />);
      expect(shown()).toEqual(expected(all.slice(from, to), launcher));
    }
  });
});

describe("TeamPanel", () => {
  it.each([
    { showLogs: false, width: "w-[400px]" },
    { showLogs: true, width: "w-[300px]" },
  ])("is $width when the console shows: $showLogs", async ({ showLogs, width }) => {
    const { container, text } = await render(<TeamPanel showLogs={showLogs} />);
    expect(container.querySelector("[data-team-panel]")!.className).toContain(width);
    expect(text()).toContain("Equipe");
    expect(text()).toContain("Admin");
    expect(text()).toContain("DEV");
    expect(text()).toContain("Modpack Manager");
    expect(text()).toContain("🦊OstrelSMP - NeoForge 1.21.1");
  });
});

describe("ProfileColumn", () => {
  const setup = () => {
    const onSettingsClick = vi.fn();
    const onLogout = vi.fn();
    return { onSettingsClick, onLogout, ui: <ProfileColumn username="Aurelia" onSettingsClick={onSettingsClick} onLogout={onLogout} /> };
  };

  it("shows the avatar until the ninth click, then the bust", async () => {
    const { ui } = setup();
    const { container } = await render(ui);
    const img = () => container.querySelector("img")!;
    expect(img().getAttribute("alt")).toBe("Profile");
    expect(img().getAttribute("src")).toBe(`${avatarServiceUrl}/avatar/Aurelia`);
    for (let i = 0; i < 8; i++) await click(container.querySelector("[data-avatar]"));
    expect(img().getAttribute("src")).toBe(`${avatarServiceUrl}/avatar/Aurelia`);
    await click(container.querySelector("[data-avatar]"));
    expect(img().getAttribute("src")).toBe(`${avatarServiceUrl}/bust/Aurelia/100.png`);
    await click(container.querySelector("[data-avatar]"));
    expect(img().getAttribute("src")).toBe(`${avatarServiceUrl}/bust/Aurelia/100.png`);
  });

  it("a picture that fails to load gives way to our own head, with the same alternative text", async () => {
    const { ui } = setup();
    const { container } = await render(ui);
    const img = () => container.querySelector("img")!;
    const fail = () => act(() => void img().dispatchEvent(new Event("error")));
    await fail();
    expect(img().getAttribute("src")).toMatch(/^data:image\/svg\+xml,/);
    expect(img().getAttribute("alt")).toBe("Profile");
    // Our own head failing too changes nothing; the bust's address is tried afresh.
    await fail();
    expect(img().getAttribute("src")).toMatch(/^data:image\/svg\+xml,/);
    for (let i = 0; i < 9; i++) await click(container.querySelector("[data-avatar]"));
    expect(img().getAttribute("src")).toBe(`${avatarServiceUrl}/bust/Aurelia/100.png`);
    await fail();
    expect(img().getAttribute("src")).toMatch(/^data:image\/svg\+xml,/);
  });

  it("settings and log-out answer a click on their icon only", async () => {
    const { ui, onSettingsClick, onLogout } = setup();
    const { container } = await render(ui);
    await click(container.querySelector("[data-tile=settings]"));
    await click(container.querySelector("[data-tile=logout]"));
    expect(onSettingsClick).not.toHaveBeenCalled();
    expect(onLogout).not.toHaveBeenCalled();
    await click(button(container, "Configurações"));
    await click(button(container, "Sair"));
    expect(onSettingsClick).toHaveBeenCalledTimes(1);
    expect(onLogout).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: "opens the community link through the opener", failures: 0, calls: 2 - 1 },
    { name: "tries the opener once more after a failure", failures: 1, calls: 2 },
    { name: "gives up quietly after two failures, without opening a browser window", failures: 2, calls: 2 },
  ])("$name", async ({ failures, calls }) => {
    let failed = 0;
    shell.on("plugin:opener|open_url", () => (failed++ < failures ? Promise.reject("Not allowed to open url") : null));
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    const { ui } = setup();
    const { container } = await render(ui);
    await click(button(container, "Comunidade"));
    await flush();
    expect(shell.called("plugin:opener|open_url")).toEqual(
      Array.from({ length: calls }, () => ({ cmd: "plugin:opener|open_url", args: { url: communityInviteUrl } })),
    );
    expect(open).not.toHaveBeenCalled();
  });
});
