// The settings panel: memory slider, folder picker, switches, and its keyboard stops.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { checkedScreenshot, openPage, tabStops } from "./harness.mjs";
import { launcherAnswers, signedIn } from "./world.mjs";

async function openSettings(p) {
  await p.page.getByRole("button", { name: "Configurações" }).click();
  await p.page.getByText("Alocacao de Memoria").waitFor();
}

export default function settingsSuite(ctx) {
  describe("settings panel", () => {
    test("memory: the detected range, the slider in steps of 0.5, saved by 'Salvar'", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", { answers: launcherAnswers(), ...signedIn() });
      await openSettings(p);
      await p.page.getByText("Sistema: 15.9 GB disponivel").waitFor();
      const scale = await p.page.locator("[data-ram-scale] > span").allInnerTexts();
      assert.deepEqual(scale, ["1GB", "8GB (Recomendado)", "15.869141GB"]);
      const slider = p.page.getByRole("slider", { name: "RAM Alocada" });
      await slider.focus();
      await p.page.keyboard.press("ArrowRight");
      await p.page.keyboard.press("ArrowRight");
      await p.page.locator("[data-ram-value]").getByText("5 GB").waitFor();
      await p.page.keyboard.press("End");
      await p.page.locator("[data-ram-value]").getByText("15.5 GB").waitFor();
      const shot = await checkedScreenshot(p.page, "settings");
      assert.ok(shot.colours > 100, `${shot.colours} colours`);
      await p.page.getByRole("button", { name: "Salvar" }).click();
      await p.page.getByText("Equipe").waitFor();
      assert.equal(JSON.parse(await p.entry()).allocatedRam, 15.5);

      // 'Voltar' drops an unsaved change.
      await openSettings(p);
      await slider.focus();
      await p.page.keyboard.press("Home");
      await p.page.locator("[data-ram-value]").getByText("1 GB").waitFor();
      await p.page.getByRole("button", { name: "Voltar" }).click();
      await p.page.getByText("Equipe").waitFor();
      assert.equal(JSON.parse(await p.entry()).allocatedRam, 15.5);
      assert.equal((await p.calls()).filter((c) => c.cmd === "get_system_ram").length, 2);
      assert.deepEqual(p.errors, []);
      await p.close();
    });

    test("the folder picker changes the root directory at once", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", {
        answers: launcherAnswers({ "plugin:dialog|open": "/mnt/jogos/Ostrel" }),
        ...signedIn(),
      });
      await openSettings(p);
      await p.page.getByRole("tab", { name: "Launcher" }).click();
      await p.page.locator("[data-root-dir]").getByText("/home/player/.local/share/OstrelLauncher").waitFor();
      await p.page.getByRole("button", { name: "Alterar" }).click();
      await p.page.locator("[data-root-dir]").getByText("/mnt/jogos/Ostrel").waitFor();
      const calls = await p.calls();
      assert.deepEqual(calls.find((c) => c.cmd === "plugin:dialog|open").args, {
        options: { multiple: false, directory: true, defaultPath: "/home/player/.local/share/OstrelLauncher" },
      });
      assert.deepEqual(calls.find((c) => c.cmd === "set_root_dir").args, { path: "/mnt/jogos/Ostrel" });
      await p.close();
    });

    test("the switches: developer mode brings the console, minimise-on-launch minimises after Play", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", { answers: launcherAnswers(), ...signedIn() });
      await p.page.locator("[data-action=play][data-look=ready]").waitFor();
      assert.equal(await p.page.locator("[data-console]").count(), 0);
      await openSettings(p);
      await p.page.getByRole("tab", { name: "Launcher" }).click();
      for (const name of ["Modo Desenvolvedor", "Logs do Launcher", "Minimizar ao Abrir Minecraft"]) {
        const sw = p.page.getByRole("switch", { name });
        assert.equal(await sw.getAttribute("data-state"), "unchecked");
        await sw.click();
        assert.equal(await sw.getAttribute("data-state"), "checked");
      }
      // The tracks end orange-500, orange-500 and green-500 once their colour transitions are over.
      const expected = ["oklch(0.705 0.213 47.604)", "oklch(0.705 0.213 47.604)", "oklch(0.723 0.219 149.579)"];
      await p.page.waitForFunction(
        (want) =>
          JSON.stringify([...document.querySelectorAll("[role=switch]")].map((el) => getComputedStyle(el).backgroundColor)) ===
          JSON.stringify(want),
        expected,
        { timeout: 5000 },
      );
      await p.page.getByRole("button", { name: "Salvar" }).click();
      await p.page.locator("[data-console]").getByText("[Launcher] Updated UserSettings").waitFor();
      const entry = JSON.parse(await p.entry());
      assert.deepEqual([entry.developer_mode, entry.launcher_logs, entry.minimize_on_launch], [true, true, true]);

      await p.page.locator("[data-action=play]").click();
      await p.waitForCall("plugin:window|minimize");
      await p.page.locator("[data-console]").getByText("[Launcher] Minimized launcher on game start").waitFor();
      await p.close();
    });

    test("the keyboard meets each control once, by its name, on every tab", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", { answers: launcherAnswers(), ...signedIn() });
      await openSettings(p);
      const frame = ['button "Fechar"', 'button "Voltar"', 'button "Salvar"', 'tab "Geral"', 'tab "Launcher"', 'tab "Sobre"'];
      assert.deepEqual(await tabStops(p.page), [...frame, 'slider "RAM Alocada"']);
      await p.page.getByRole("tab", { name: "Launcher" }).click();
      await p.page.getByText("Caminho de Instalacao").waitFor();
      assert.deepEqual(await tabStops(p.page), [
        ...frame,
        'button "Alterar"',
        'switch "Modo Desenvolvedor"',
        'switch "Logs do Launcher"',
        'switch "Minimizar ao Abrir Minecraft"',
      ]);
      await p.page.getByRole("tab", { name: "Sobre" }).click();
      await p.page.getByText("Sobre o Launcher").waitFor();
      assert.deepEqual(await tabStops(p.page), frame);
      await p.close();
    });
  });
}
