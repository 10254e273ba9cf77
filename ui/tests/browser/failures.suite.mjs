// What the player is told when something fails, and the home page without a network.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { checkedScreenshot, openPage } from "./harness.mjs";
import { launcherAnswers, signedIn } from "./world.mjs";

const HINT = "[Launcher:Zund][HINT] This looks like a network issue. Please check your internet connection.";
const NET = "Failed to launch modpack: error sending request for url (http://127.0.0.1:9/mc/game/version_manifest_v2.json)";

export default function failuresSuite(ctx) {
  describe("failures in words", () => {
    test("a launch refused for the network: the hint and the reason, dismissed, gone at the next press", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", {
        answers: launcherAnswers({ launch_ostrel: { $: "hold" } }),
        ...signedIn(),
      });
      const play = p.page.locator("[data-action=play][data-look=ready]");
      const notice = p.page.getByRole("alert");
      await play.click();
      await p.waitForCall("launch_ostrel");
      await p.emit("logs", { type: "launcher", message: HINT });
      await p.release("launch_ostrel", { $: "reject", v: NET });
      await notice.waitFor();
      assert.equal(await notice.locator("[data-failure-title]").innerText(), "Não foi possível iniciar o jogo.");
      assert.equal(
        await notice.locator("[data-failure-reason]").innerText(),
        "This looks like a network issue. Please check your internet connection.",
      );
      assert.equal(await notice.locator("[data-failure-detail]").innerText(), NET);
      // Inside the window and clear of the bottom bar's buttons.
      const box = await notice.boundingBox();
      const bar = await p.page.locator("[data-action=play]").boundingBox();
      assert.ok(box.x >= 0 && box.x + box.width <= 980 && box.y + box.height <= bar.y, JSON.stringify([box, bar]));
      await p.page.waitForTimeout(300);
      const shot = await checkedScreenshot(p.page, "home-failure");
      assert.ok(shot.colours > 200, `${shot.colours} colours`);

      await p.page.getByRole("button", { name: "Fechar aviso" }).click();
      await notice.waitFor({ state: "detached" });
      await play.click();
      await p.waitForCall("launch_ostrel", 2);
      await p.release("launch_ostrel", { $: "reject", v: "Failed to launch modpack: no Java" });
      await notice.getByText("Failed to launch modpack: no Java").waitFor();
      await play.click();
      await p.waitForCall("launch_ostrel", 3);
      assert.equal(await p.page.getByRole("alert").count(), 0, "the notice goes when Play is pressed again");
      assert.deepEqual(p.errors, []);
      await p.close();
    });

    test("a failed modpack update and a failed sign-in are told", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", {
        answers: launcherAnswers({ check_manifest_update: true, update_modpack: { $: "hold" } }),
        ...signedIn(),
      });
      // Every file processed, one of them failed: the last event, then the refusal.
      const failedFiles =
        "Failed to launch modpack: 1 of 10 files could not be downloaded: mods/x.jar (Download failed with status code: 404 Not Found)";
      await p.page.locator("[data-action=update]").click();
      await p.waitForCall("update_modpack");
      await p.emit("minecraft-progress", { message: "Download complete", percentage: 100, current: 10, total: 10, component: "launch" });
      await p.release("update_modpack", { $: "reject", v: failedFiles });
      await p.page.getByRole("alert").getByText(failedFiles).waitFor();
      assert.equal(await p.page.locator("[data-failure-title]").innerText(), "Não foi possível atualizar o modpack.");
      assert.equal(await p.page.locator("[data-progress-text]").innerText(), "Pronto para iniciar");
      assert.equal(await p.page.getByText("Download Concluído").count(), 0, "no completion text for a failed update");
      await p.close();

      const s = await openPage(ctx.browser, ctx.origin + "/", {
        answers: launcherAnswers({ open_microsoft_auth_modal: { $: "reject", v: "Authentication window was closed" } }),
      });
      await s.page.getByRole("button", { name: "Entrar com Microsoft" }).click();
      const notice = s.page.getByRole("alert");
      await notice.waitFor();
      assert.equal(await notice.locator("[data-failure-title]").innerText(), "Não foi possível entrar com a conta Microsoft.");
      assert.match(await notice.locator("[data-failure-reason]").innerText(), /Authentication window was closed/);
      await s.page.waitForTimeout(800); // the screen's entrance
      await checkedScreenshot(s.page, "sign-in-failure");
      await s.close();
    });

    test("without the avatar service the tile shows our own head, not a broken picture", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", { answers: launcherAnswers(), ...signedIn() });
      const img = p.page.locator("[data-avatar] img");
      await p.page.locator("[data-avatar] img[data-placeholder]").waitFor();
      // Drawn, and filling the tile inside its border.
      const drawn = await img.evaluate((el) => [el.complete, el.naturalWidth > 0, el.alt, el.offsetWidth === el.parentElement.clientWidth]);
      assert.deepEqual(drawn, [true, true, "Profile", true]);
      assert.ok(p.blocked.some((u) => u.includes("/avatar/Aurelia")), "the picture was asked for");
      await p.close();
    });
  });
}
