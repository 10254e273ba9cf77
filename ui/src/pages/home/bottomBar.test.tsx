import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../test/render";
import type { ProgressStatus } from "../../state/types";
import { ActionButtons } from "./ActionButtons";
import { ProgressBar } from "./ProgressBar";

afterEach(cleanup);

describe("ProgressBar", () => {
  it.each([
    { status: "launch", current: 5, total: 0, message: "", left: "Pronto para iniciar", right: null },
    { status: "downloading", current: 0, total: 120, message: "x", left: "Pronto para iniciar", right: null },
    { status: "downloading", current: 60, total: 120, message: "", left: "Baixando: Desconhecido(60/120)", right: "50%" },
    { status: "installing", current: 3, total: 12, message: "libraries", left: "Instalando: libraries(3/12)", right: "25%" },
    { status: "launch", current: 120, total: 120, message: "", left: "✅ Download Concluído!", right: null },
    { status: "downloading", current: 996, total: 1000, message: "a.jar", left: "Baixando: a.jar(996/1000)", right: "100%" },
    { status: "done", current: 150, total: 120, message: "", left: "Pronto para iniciar", right: null },
    { status: "idle", current: 30, total: 120, message: "m", left: "Pronto para iniciar", right: "25%" },
    // Messages that carry the count already (the game install's, the modpack's) show it once.
    { status: "downloading", current: 7, total: 17, message: "Library (7/17)", left: "Baixando: Library (7/17)", right: "41%" },
    { status: "downloading", current: 10, total: 120, message: "Processing files... (10/120)", left: "Baixando: Processing files... (10/120)", right: "8%" },
    { status: "downloading", current: 8, total: 17, message: "Library (7/17)", left: "Baixando: Library (7/17)(8/17)", right: "47%" },
  ] as const)("$status $current/$total: '$left', right '$right'", async ({ status, current, total, message, left, right }) => {
    const { container } = await render(
      <ProgressBar progressStatus={status} progressCurrent={current} progressTotal={total} progressMessage={message} />,
    );
    expect(container.querySelector("[data-progress-text]")!.textContent).toBe(left);
    expect(container.querySelector("[data-progress-percent]")?.textContent ?? null).toBe(right);
  });
});

describe("ActionButtons", () => {
  it.each([
    { status: "modpack_update", hasUpdate: true, update: "enabled", play: "Iniciar", enabled: true, look: "muted", spinner: false },
    { status: "modpack_update", hasUpdate: false, update: "hidden", play: "Iniciar", enabled: true, look: "muted", spinner: false },
    { status: "launch", hasUpdate: false, update: "hidden", play: "Iniciar", enabled: true, look: "ready", spinner: false },
    { status: "launch", hasUpdate: true, update: "enabled", play: "Iniciar", enabled: true, look: "muted", spinner: false },
    { status: "done", hasUpdate: false, update: "hidden", play: "Iniciar", enabled: true, look: "ready", spinner: false },
    { status: "idle", hasUpdate: true, update: "enabled", play: "Iniciar", enabled: true, look: "muted", spinner: false },
    { status: "downloading", hasUpdate: true, update: "hidden", play: "Baixando", enabled: false, look: "muted", spinner: true },
    { status: "installing", hasUpdate: false, update: "hidden", play: "Instalando", enabled: false, look: "muted", spinner: true },
    { status: "launching", hasUpdate: true, update: "hidden", play: "Iniciar", enabled: false, look: "muted", spinner: false },
    { status: "launched", hasUpdate: true, update: "disabled", play: "Executando", enabled: false, look: "running", spinner: false },
    { status: "launched", hasUpdate: false, update: "hidden", play: "Executando", enabled: false, look: "running", spinner: false },
  ] as const)(
    "$status, update pending $hasUpdate: update $update, play '$play' ($look)",
    async ({ status, hasUpdate, update, play, enabled, look, spinner }) => {
      const onLaunch = vi.fn();
      const onUpdate = vi.fn();
      const { container } = await render(
        <ActionButtons progressStatus={status as ProgressStatus} hasUpdate={hasUpdate} onLaunch={onLaunch} onUpdate={onUpdate} />,
      );
      const updateButton = container.querySelector<HTMLButtonElement>("[data-action=update]");
      const playButton = container.querySelector<HTMLButtonElement>("[data-action=play]")!;
      expect(updateButton === null ? "hidden" : updateButton.disabled ? "disabled" : "enabled").toBe(update);
      if (updateButton) expect(updateButton.textContent).toBe("Atualizar");
      expect(playButton.textContent).toBe(play);
      expect(playButton.disabled).toBe(!enabled);
      expect(playButton.dataset.look).toBe(look);
      expect(playButton.querySelector("[data-spinner]") !== null).toBe(spinner);
      // The ready look carries the shimmer.
      expect(playButton.innerHTML.includes("animate-[shimmer_2.5s_ease-in-out_infinite]")).toBe(look === "ready");
      playButton.click();
      updateButton?.click();
      expect(onLaunch).toHaveBeenCalledTimes(enabled ? 1 : 0);
      expect(onUpdate).toHaveBeenCalledTimes(update === "enabled" ? 1 : 0);
    },
  );
});
