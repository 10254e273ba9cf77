// The page shell: routes, lazily loaded page modules, the title bar and the window's edges.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { checkedScreenshot, openPage } from "./harness.mjs";
import { launcherAnswers, signedIn } from "./world.mjs";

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

    // The window draws without composited layers, where a backdrop filter is not drawn: each glass
    // panel shows the frosted copy of its own page's picture (its radius named by its class) under
    // its own tint, and nothing counts on a backdrop filter.
    test("glass panels show the page's picture frosted behind their tint on every screen", async () => {
      const glass = (p) =>
        p.page.evaluate(() => {
          const stem = (url) => (url.match(/\/([a-z-]+?)(-blur\d+)?-[\w-]{8}\.jpg/) ?? [])[1];
          const picture = stem(document.querySelector("[data-background]").dataset.background);
          const panels = [...document.querySelectorAll("[class*='glass-']")].map((el) => {
            const radius = el.className.match(/\bglass-(\d+)\b/)[1];
            const under = getComputedStyle(el, "::before").backgroundImage;
            const frosted = [...under.matchAll(/url\("?([^")]+)"?\)/g)].map((m) => m[1]);
            return {
              copy: frosted.length === 1 && frosted[0].includes(`-blur${radius}-`) && stem(frosted[0]) === picture,
              fixed: getComputedStyle(el, "::before").backgroundAttachment.split(", ").every((a) => a === "fixed"),
              tint: getComputedStyle(el, "::after").backgroundColor === getComputedStyle(el).backgroundColor,
            };
          });
          const filtered = [...document.querySelectorAll("*")].filter((el) => getComputedStyle(el).backdropFilter !== "none");
          return { picture, panels, filtered: filtered.length };
        });
      const check = async (p, least, where) => {
        const g = await glass(p);
        assert.ok(g.picture, where);
        assert.ok(g.panels.length >= least, `${where}: ${g.panels.length} glass panels`);
        for (const panel of g.panels) assert.deepEqual(panel, { copy: true, fixed: true, tint: true }, where);
        assert.equal(g.filtered, 0, where);
      };
      const s = await openPage(ctx.browser, ctx.origin + "/", { answers: launcherAnswers() });
      await s.page.getByText(LOGIN).waitFor();
      await check(s, 1, "sign-in screen");
      await s.close();

      const p = await openPage(ctx.browser, ctx.origin + "/home", { answers: launcherAnswers(), ...signedIn() });
      await p.page.locator("[data-action=play]").waitFor();
      await check(p, 8, "home page");
      await p.page.getByRole("button", { name: "Configurações" }).click();
      await p.page.getByText("Alocacao de Memoria").waitFor();
      await check(p, 1, "settings");
      await p.close();
    });
  });
}
