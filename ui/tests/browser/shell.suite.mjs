// The page shell: routes, lazily loaded page modules, the title bar and the window's edges.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { checkedScreenshot, openPage } from "./harness.mjs";
import { launcherAnswers } from "./world.mjs";

const LOGIN = "Entre com sua conta Microsoft para continuar";

export default function shellSuite(ctx) {
  describe("page shell", () => {
    test("'/' shows the sign-in screen, '/home' the home page, any other path 'Not Found'", async () => {
      for (const [path, text] of [
        ["/", LOGIN],
        ["/home", "Equipe"],
        ["/nowhere", "Not Found"],
      ]) {
        const p = await openPage(ctx.browser, ctx.origin + path, { answers: launcherAnswers() });
        await p.page.getByText(text, { exact: true }).waitFor({ timeout: 5000 });
        assert.equal(await p.page.getByRole("button", { name: "Fechar" }).count(), 1, `title bar at ${path}`);
        assert.deepEqual(p.errors, [], `no page errors at ${path}`);
        await p.close();
      }
    });

    test("each page loads its own module only", async () => {
      const scripts = async (path, waitText) => {
        const p = await openPage(ctx.browser, "about:blank", { answers: launcherAnswers() });
        const bodies = [];
        p.page.on("response", (r) => {
          if (r.url().endsWith(".js")) bodies.push(r.text());
        });
        await p.page.goto(ctx.origin + path);
        await p.page.getByText(waitText, { exact: true }).waitFor({ timeout: 5000 });
        const all = (await Promise.all(bodies)).join("\n");
        await p.close();
        return all;
      };
      const atRoot = await scripts("/", LOGIN);
      const atHome = await scripts("/home", "Equipe");
      assert.ok(atRoot.includes("Entrar com Microsoft") && !atRoot.includes("Pronto para iniciar"));
      assert.ok(atHome.includes("Pronto para iniciar") && !atHome.includes("Entrar com Microsoft"));
    });

    test("close button closes the window main; the drag strip drags and toggles maximise", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/", { answers: launcherAnswers() });
      await p.page.getByText(LOGIN).waitFor();
      await p.page.getByRole("button", { name: "Fechar" }).click();
      await p.waitForCall("plugin:window|close");
      const close = (await p.calls()).filter((c) => c.cmd === "plugin:window|close");
      assert.deepEqual(close.map((c) => c.args), [{ label: "main" }]);

      const strip = p.page.locator("[data-drag-region]");
      const box = await strip.boundingBox();
      assert.equal(box.height, 24);
      assert.equal(Math.round(box.x + box.width), 980 - 30);
      const windowCalls = async () => (await p.calls()).filter((c) => /start_dragging|toggle_maximize/.test(c.cmd)).map((c) => c.cmd);
      await p.page.mouse.click(box.x + 5, box.y + 5, { button: "right" });
      await p.page.mouse.click(box.x + 200, box.y + 10);
      await p.waitForCall("plugin:window|start_dragging");
      assert.deepEqual(await windowCalls(), ["plugin:window|start_dragging"]);
      await p.page.mouse.dblclick(box.x + 300, box.y + 10);
      await p.waitForCall("plugin:window|internal_toggle_maximize");
      assert.deepEqual(await windowCalls(), [
        "plugin:window|start_dragging",
        "plugin:window|start_dragging",
        "plugin:window|internal_toggle_maximize",
      ]);
      await p.close();
    });

    test("the page fills the window inside transparent rounded corners; the sign-in screen has content", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/", { answers: launcherAnswers() });
      await p.page.getByText(LOGIN).waitFor();
      await p.page.waitForTimeout(1400); // the entrance animations
      const look = await p.page.evaluate(() => ({
        html: getComputedStyle(document.documentElement).backgroundColor,
        body: getComputedStyle(document.body).backgroundColor,
      }));
      assert.equal(look.html, "rgba(0, 0, 0, 0)");
      assert.equal(look.body, "rgba(0, 0, 0, 0)");
      const shot = await checkedScreenshot(p.page, "login");
      assert.deepEqual([shot.width, shot.height], [980, 552]);
      assert.ok(shot.colours > 200, `${shot.colours} colours`);
      assert.equal(shot.pixel(0, 0)[3], 0, "top-left corner transparent");
      assert.equal(shot.pixel(979, 551)[3], 0, "bottom-right corner transparent");
      assert.equal(shot.pixel(490, 276)[3], 255, "the middle is painted");
      // The sign-in button, white on glass, stands in the middle of the window.
      const button = await p.page.getByRole("button", { name: "Entrar com Microsoft" }).boundingBox();
      assert.ok(Math.abs(button.x + button.width / 2 - 490) < 2 && button.width === 320, JSON.stringify(button));
      // Nothing but the loopback server was asked for (the avatar and fonts are not on this page).
      assert.deepEqual(p.blocked, []);
      assert.deepEqual(p.errors, []);
      await p.close();
    });
  });
}
