// The launcher-update screen on "/", and the keyboard stops of both screens there.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { checkedScreenshot, openPage, tabStops } from "./harness.mjs";
import { launcherAnswers, RELEASE } from "./world.mjs";

export default function updateSuite(ctx) {
  describe("launcher update screen", () => {
    test("shows after the release check answers; 'Atualizar' opens the installer through the URL opener", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/", {
        answers: launcherAnswers({ check_launcher_update_command: { $: "hold" } }),
      });
      await p.page.getByText("Entre com sua conta Microsoft para continuar").waitFor();
      await p.waitForCall("check_launcher_update_command");
      const check = (await p.calls()).find((c) => c.cmd === "check_launcher_update_command");
      assert.deepEqual(check.args, { currentVersion: "0.8.3", repoOwner: "ostrel-launcher", repoName: "ostrel-launcher", token: null });
      await p.release("check_launcher_update_command", RELEASE);
      await p.page.getByText("Nova Atualização Disponível").waitFor();
      await p.page.getByText("Versão v0.9.0 está disponível para download").waitFor();
      const notes = await p.page.locator("[data-release-notes]").innerText();
      assert.equal(notes, RELEASE.body);

      await p.page.getByRole("button", { name: "Atualizar" }).click();
      await p.waitForCall("plugin:opener|open_url");
      const open = (await p.calls()).filter((c) => c.cmd === "plugin:opener|open_url");
      assert.deepEqual(open.map((c) => c.args), [{ url: "https://example.com/ostrel-setup-0.9.0.exe" }]);

      await p.page.waitForTimeout(1400);
      const shot = await checkedScreenshot(p.page, "update");
      assert.ok(shot.colours > 200, `${shot.colours} colours`);
      assert.equal(shot.pixel(490, 276)[3], 255);
      assert.deepEqual(p.errors, []);
      await p.close();
    });

    test("'Pular por enquanto' returns to the sign-in screen for this page load", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/", {
        answers: launcherAnswers({ check_launcher_update_command: RELEASE }),
      });
      await p.page.getByRole("button", { name: "Pular por enquanto" }).click();
      await p.page.getByRole("button", { name: "Entrar com Microsoft" }).waitFor();
      assert.ok(p.consoleLines.includes("Atualização pulada"));
      assert.equal(await p.page.getByText("Nova Atualização Disponível").count(), 0);
      await p.close();
    });

    test("an installer address that is not http(s) is never offered", async () => {
      const release = {
        ...RELEASE,
        assets: [{ name: "setup.exe", browser_download_url: "file:///tmp/setup.exe", size: 1 }],
      };
      const p = await openPage(ctx.browser, ctx.origin + "/", {
        answers: launcherAnswers({ check_launcher_update_command: release }),
      });
      await p.waitForCall("check_launcher_update_command");
      await p.page.waitForTimeout(300);
      assert.equal(await p.page.getByText("Nova Atualização Disponível").count(), 0);
      await p.page.getByRole("button", { name: "Entrar com Microsoft" }).waitFor();
      await p.close();
    });

    test("the keyboard meets each control once, by its name; long release notes are a named region", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/", {
        answers: launcherAnswers({ check_launcher_update_command: { $: "hold" } }),
      });
      await p.page.getByRole("button", { name: "Entrar com Microsoft" }).waitFor();
      assert.deepEqual(await tabStops(p.page), ['button "Fechar"', 'button "Entrar com Microsoft"']);
      const body = Array.from({ length: 30 }, (_, i) => `  - Correção ${i + 1}`).join("\n");
      await p.waitForCall("check_launcher_update_command");
      await p.release("check_launcher_update_command", { ...RELEASE, body });
      await p.page.getByText("Nova Atualização Disponível").waitFor();
      assert.deepEqual(await tabStops(p.page), [
        'button "Fechar"',
        'region "Notas da versão"',
        'button "Atualizar"',
        'button "Pular por enquanto"',
      ]);
      await p.close();
    });
  });
}
