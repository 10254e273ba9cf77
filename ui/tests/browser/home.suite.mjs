// The home page: progress and console during a launch, the modpack update, the community link,
// logging out, and its keyboard stops.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { checkedScreenshot, openPage, tabStops, tabTo } from "./harness.mjs";
import { launcherAnswers, signedIn } from "./world.mjs";

const play = (p) => p.page.locator("[data-action=play]");

export default function homeSuite(ctx) {
  describe("home page", () => {
    test("a launch: progress figures, console lines, the running game and its exit", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", {
        answers: launcherAnswers({ launch_ostrel: { $: "hold" } }),
        ...signedIn({ developer_mode: true, launcher_logs: true }),
      });
      await p.page.locator("[data-action=play][data-look=ready]").waitFor();
      await play(p).click();
      await p.page.locator("[data-action=play][disabled]").waitFor();
      assert.equal(await play(p).innerText(), "Iniciar");

      await p.emit("minecraft-progress", {
        message: "libraries/io/netty/netty-all.jar",
        percentage: 50,
        current: 60,
        total: 120,
        component: "downloading_minecraft_general",
        type: "Libraries",
      });
      await p.page.getByText("Baixando: libraries/io/netty/netty-all.jar").waitFor();
      await p.page.getByText("(60/120)").waitFor();
      await p.page.locator("[data-progress-percent]").getByText("50%").waitFor();
      assert.equal(await play(p).innerText(), "Baixando");
      // The fill moves to half the track.
      await p.page.waitForFunction(
        () => {
          const el = document.querySelector("[data-progress-fill]");
          return Math.abs(el.offsetWidth / el.parentElement.clientWidth - 0.5) < 0.02;
        },
        null,
        { timeout: 5000 },
      );

      await p.emit("logs", { type: "minecraft", message: "[Render thread/INFO]: Setting user: Aurelia" });
      await p.emit("logs", { type: "launcher", message: "[Launcher:Zund] Installing libraries" });
      const line = p.page.locator("[data-console] [data-type=minecraft]").getByText("[Render thread/INFO]: Setting user: Aurelia");
      await line.waitFor();
      assert.equal(await line.evaluate((el) => getComputedStyle(el).color), "oklch(0.765 0.177 163.223)");
      await p.page.locator("[data-console] [data-type=launcher]").getByText("[Launcher:Zund] Installing libraries").waitFor();

      await p.release("launch_ostrel", null);
      await p.page.locator("[data-console]").getByText("[Launcher] launch_ostrel error=null").waitFor();
      await p.setAnswer("is_minecraft_running", true);
      await p.emit("minecraft-started", "started");
      await p.page.locator("[data-action=play][data-look=running]").getByText("Executando").waitFor();

      await p.page.waitForTimeout(500); // the button's colour transition
      const shot = await checkedScreenshot(p.page, "home-console");
      assert.ok(shot.colours > 200, `${shot.colours} colours`);
      assert.equal(shot.pixel(0, 0)[3], 0);

      await p.setAnswer("is_minecraft_running", false);
      await p.emit("minecraft-exited", "exited");
      await p.page.locator("[data-action=play][data-look=ready]").getByText("Iniciar").waitFor();
      await p.page.getByText("Pronto para iniciar").waitFor();
      assert.deepEqual(p.errors, []);
      await p.close();
    });

    test("a refused launch returns to 'Iniciar' with the console line; a second press meanwhile does nothing", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", {
        answers: launcherAnswers({
          launch_ostrel: { $: "reject", v: "Failed to launch modpack: no Java runtime" },
          validate_microsoft_token: { $: "hold" },
        }),
        ...signedIn({ developer_mode: true, launcher_logs: true }),
      });
      await p.page.locator("[data-action=play][data-look=ready]").waitFor();
      // The first press waits on the token check, the play button still enabled: press it again.
      await play(p).click();
      await p.waitForCall("validate_microsoft_token");
      await play(p).click();
      await p.page.waitForTimeout(200);
      await p.release("validate_microsoft_token", true);
      await p.page
        .locator("[data-console]")
        .getByText("[Launcher] launch_ostrel error=Failed to launch modpack: no Java runtime")
        .waitFor();
      await p.page.locator("[data-action=play][data-look=ready]:not([disabled])").waitFor();
      const calls = await p.calls();
      assert.equal(calls.filter((c) => c.cmd === "validate_microsoft_token").length, 1);
      assert.equal(calls.filter((c) => c.cmd === "launch_ostrel").length, 1);
      assert.deepEqual(p.errors, []);
      await p.close();
    });

    test("the modpack update: progress, then the success notice and no update button", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", {
        answers: launcherAnswers({ check_manifest_update: true, update_modpack: { $: "hold" } }),
        ...signedIn(),
      });
      const update = p.page.locator("[data-action=update]");
      await update.waitFor();
      await p.setAnswer("check_manifest_update", false);
      await update.click();
      await p.waitForCall("update_modpack");
      await p.emit("minecraft-progress", { message: "mods/sodium.jar", percentage: 30, current: 3, total: 10, component: "downloading" });
      await p.page.getByText("Baixando: mods/sodium.jar").waitFor();
      assert.equal(await update.count(), 0, "the update button hides while downloading");
      await p.emit("minecraft-progress", { message: "Modpack updated", percentage: 100, current: 10, total: 10, component: "launch" });
      await p.release("update_modpack", null);
      await p.page.getByText("Modpack atualizado com sucesso!").waitFor();
      await p.page.getByText("✅ Download Concluído!").waitFor();
      assert.equal(await update.count(), 0);
      const cmds = (await p.calls()).map((c) => c.cmd);
      assert.ok(cmds.indexOf("verify_modpack") > cmds.indexOf("update_modpack"));
      await p.close();
    });

    test("the community tile opens the invite through the URL opener", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", { answers: launcherAnswers(), ...signedIn() });
      await p.page.getByRole("button", { name: "Comunidade" }).click();
      await p.waitForCall("plugin:opener|open_url");
      const open = (await p.calls()).filter((c) => c.cmd === "plugin:opener|open_url");
      assert.equal(open.length, 1);
      assert.match(open[0].args.url, /^https:\/\//);
      await p.close();
    });

    test("logging out keeps the account, signs the name out and shows the sign-in screen", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", { answers: launcherAnswers(), ...signedIn() });
      await p.page.getByRole("button", { name: "Sair" }).click();
      await p.page.waitForURL((u) => new URL(u).pathname === "/", { timeout: 5000 });
      await p.page.getByRole("button", { name: "Entrar com Microsoft" }).waitFor();
      const entry = JSON.parse(await p.entry());
      assert.deepEqual([entry.username, entry.authMethod, entry.microsoftAccount.username], ["OstrelPlayer", "offline", "Aurelia"]);
      assert.equal(new URL(p.page.url()).pathname, "/");
      await p.close();
    });

    test("the keyboard meets each control once, by its name; the console that scrolls is a named region", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", {
        answers: launcherAnswers({ check_manifest_update: true }),
        ...signedIn({ developer_mode: true, launcher_logs: true }),
      });
      await p.page.locator("[data-action=update]").waitFor();
      for (let i = 0; i < 40; i++) await p.emit("logs", { type: "minecraft", message: `[Render thread/INFO]: line ${i}` });
      await p.page.waitForFunction(() => {
        const body = document.querySelector("[data-console-body]");
        return body && body.scrollHeight > body.clientHeight;
      });
      assert.deepEqual(await tabStops(p.page), [
        'button "Fechar"',
        'region "Console"',
        'button "Profile"',
        'button "Configurações"',
        'button "Comunidade"',
        'button "Sair"',
        'button "Atualizar"',
        'button "Iniciar"',
      ]);
      assert.deepEqual(p.errors, []);
      await p.close();
    });

    test("Enter and Space on the settings tile open the settings as a click does", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", { answers: launcherAnswers(), ...signedIn() });
      await p.page.locator("[data-action=play][data-look=ready]").waitFor();
      for (const key of ["Enter", "Space"]) {
        const stop = await tabTo(p.page, "Configurações");
        await p.page.keyboard.press(key);
        await p.page
          .getByText("Alocacao de Memoria")
          .waitFor({ timeout: 5000 })
          .catch(() => assert.fail(`${key} on the first stop named "Configurações" (${stop}) did not open the settings`));
        await p.page.getByRole("button", { name: "Voltar" }).click();
        await p.page.getByText("Equipe").waitFor();
      }
      await p.close();
    });
  });
}
