// The built placeholder page in Debian's chromium, with the shell's bridge faked.
// OSTREL_UI_SCREENSHOT=<file.png> also saves a screenshot of the page (transparent background kept).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { buildFrontEnd, openPage, rm, serveFolder, startBrowser } from "./harness.mjs";

const WINDOW_ANSWERS = {
  "plugin:app|version": "0.8.3",
  "plugin:window|close": null,
  "plugin:window|start_dragging": null,
  "plugin:window|internal_toggle_maximize": null,
  "plugin:window|toggle_maximize": null,
};

const windowCalls = (calls) => calls.filter((c) => c.cmd.startsWith("plugin:window|")).map((c) => c.cmd);

describe("placeholder page", () => {
  let dist, server, browser;

  before(async () => {
    dist = await buildFrontEnd();
    server = await serveFolder(dist);
    browser = await startBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    if (dist) await rm(dist, { recursive: true, force: true });
  });

  test("shows the version the shell reports, at / and at any route path", async () => {
    for (const path of ["/", "/home", "/index.html"]) {
      const { page, calls, errors } = await openPage(browser.context, server.origin + path, WINDOW_ANSWERS);
      await page.getByText("0.8.3").waitFor({ timeout: 5000 });
      assert.ok((await calls()).some((c) => c.cmd === "plugin:app|version"), `version asked at ${path}`);
      assert.deepEqual(errors, [], `no page errors at ${path}`);
      await page.close();
    }
  });

  test("says so when the version cannot be read", async () => {
    const answers = { ...WINDOW_ANSWERS, "plugin:app|version": { reject: "Command plugin:app|version not allowed by ACL" } };
    const { page } = await openPage(browser.context, server.origin + "/", answers);
    const alert = page.getByRole("alert");
    await alert.waitFor({ timeout: 5000 });
    assert.match(await alert.innerText(), /not allowed by ACL/);
    await page.close();
  });

  test("close button closes the window main", async () => {
    const { page, calls } = await openPage(browser.context, server.origin + "/", WINDOW_ANSWERS);
    await page.getByText("0.8.3").waitFor({ timeout: 5000 });
    await page.getByRole("button", { name: "Fechar" }).click();
    await page.waitForFunction(() => window.__bridgeCalls.some((c) => c.cmd === "plugin:window|close"));
    const close = (await calls()).filter((c) => c.cmd === "plugin:window|close");
    assert.equal(close.length, 1);
    assert.equal(close[0].args?.label, "main");
    await page.close();
  });

  test("drag strip: a press drags, a double press toggles maximise, other buttons do nothing", async () => {
    const { page, calls } = await openPage(browser.context, server.origin + "/", WINDOW_ANSWERS);
    await page.getByText("0.8.3").waitFor({ timeout: 5000 });
    const strip = page.locator("[data-drag-region]");
    const box = await strip.boundingBox();
    assert.ok(box, "the strip is laid out");
    // It spans the bar from the left edge to 30 px short of the right edge, 24 px high.
    assert.equal(box.height, 24);
    const barRight = await page.evaluate(() => document.querySelector(".titlebar").getBoundingClientRect().right);
    assert.equal(Math.round(box.x + box.width), Math.round(barRight - 30));

    await page.mouse.click(box.x + 5, box.y + 5, { button: "right" });
    await page.mouse.click(box.x + 200, box.y + 10);
    await page.waitForFunction(() => window.__bridgeCalls.some((c) => c.cmd === "plugin:window|start_dragging"));
    assert.deepEqual(windowCalls(await calls()), ["plugin:window|start_dragging"]);

    await page.mouse.dblclick(box.x + 300, box.y + 10);
    await page.waitForFunction(() => window.__bridgeCalls.some((c) => /toggle_maximize/.test(c.cmd)));
    const sequence = windowCalls(await calls());
    assert.equal(sequence.length, 3);
    assert.deepEqual(sequence.slice(0, 2), ["plugin:window|start_dragging", "plugin:window|start_dragging"]);
    assert.match(sequence[2], /toggle_maximize$/);
    await page.close();
  });

  test("the window's corners stay transparent around a rounded panel", async () => {
    const { page } = await openPage(browser.context, server.origin + "/", WINDOW_ANSWERS);
    await page.getByText("0.8.3").waitFor({ timeout: 5000 });
    const look = await page.evaluate(() => {
      const bg = (el) => getComputedStyle(el).backgroundColor;
      const panel = document.querySelector(".panel");
      const r = panel.getBoundingClientRect();
      return {
        html: bg(document.documentElement),
        body: bg(document.body),
        radius: parseFloat(getComputedStyle(panel).borderTopLeftRadius),
        panel: { w: r.width, h: r.height },
        corner: document.elementFromPoint(1, 1) === document.body || document.elementFromPoint(1, 1) === document.documentElement || document.elementFromPoint(1, 1)?.id === "app",
      };
    });
    assert.equal(look.html, "rgba(0, 0, 0, 0)");
    assert.equal(look.body, "rgba(0, 0, 0, 0)");
    assert.ok(look.radius >= 8, `panel radius ${look.radius}`);
    assert.ok(look.panel.w > 900 && look.panel.h > 500, "the panel fills the window");
    assert.ok(look.corner, "nothing is painted in the very corner");
    if (process.env.OSTREL_UI_SCREENSHOT) {
      await page.screenshot({ path: process.env.OSTREL_UI_SCREENSHOT, omitBackground: true });
    }
    await page.close();
  });
});
