// Shared set-up of the browser tests: build the front end into a temporary folder, serve it on
// 127.0.0.1 the way the shell does (exact file, else the entry page), and drive Debian's chromium
// through playwright-core. Each page gets a context of its own (its own local and session storage)
// of the window's size, 980 by 552, with the shell's bridge replaced by a recording fake.
import { mkdir, mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { chromium } from "playwright-core";
import { installFakeBridge } from "./fake-bridge.mjs";
import { decodePng } from "./png.mjs";

const uiDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".json": "application/json",
  ".png": "image/png",
  ".jpg": "image/jpeg",
};

export const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export async function buildFrontEnd() {
  const outDir = await mkdtemp(join(tmpdir(), "ostrel-ui-dist-"));
  await build({ root: uiDir, logLevel: "warn", build: { outDir, emptyOutDir: true } });
  return outDir;
}

async function isFile(p) {
  try {
    return (await stat(p)).isFile();
  } catch {
    return false;
  }
}

// Serves `root` like the shell: a path naming a file gets the file, anything else the entry page.
export async function serveFolder(root) {
  const server = createServer(async (req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url ?? "/", "http://127.0.0.1").pathname);
    } catch {
      path = "/";
    }
    let file = resolve(root, "." + path);
    if (!(file + sep).startsWith(root + sep) || !(await isFile(file))) file = join(root, "index.html");
    const body = await readFile(file);
    const type = TYPES[extname(file)] ?? "application/octet-stream";
    res.writeHead(200, { "content-type": type, "cache-control": "no-store" });
    res.end(body);
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((ok) => server.close(ok)) };
}

export async function startBrowser() {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    chromiumSandbox: false,
    args: CHROMIUM_ARGS,
  });
  return { browser, close: () => browser.close() };
}

// Opens `url` in a fresh context whose bridge answers as `setup` says (see fake-bridge.mjs).
export async function openPage(browser, url, setup = {}) {
  const context = await browser.newContext({ viewport: { width: 980, height: 552 } });
  // Only our loopback server is reachable: the front end must not depend on the network.
  const blocked = [];
  await context.route(/^(?!http:\/\/127\.0\.0\.1:)/, (route) => {
    blocked.push(route.request().url());
    return route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  await page.addInitScript(installFakeBridge, setup);
  await page.goto(url);
  return {
    page,
    errors,
    blocked,
    consoleLines,
    calls: () => page.evaluate(() => window.__bridgeCalls.slice()),
    allCalls: () => page.evaluate(() => JSON.parse(sessionStorage.getItem("__fake_calls") || "[]")),
    secrets: () => page.evaluate(() => JSON.parse(sessionStorage.getItem("__fake_secrets") || "{}")),
    entry: () => page.evaluate(() => localStorage.getItem("OstrelLauncher_settings")),
    emit: (event, payload) => page.evaluate(([e, p]) => window.__emit(e, p), [event, payload]),
    setAnswer: (cmd, spec) => page.evaluate(([c, s]) => window.__setAnswer(c, s), [cmd, spec]),
    release: (cmd, spec) => page.evaluate(([c, s]) => window.__release(c, s), [cmd, spec]),
    waitForCall: (cmd, count = 1) =>
      page.waitForFunction(([c, n]) => window.__bridgeCalls.filter((m) => m.cmd === c).length >= n, [cmd, count], {
        timeout: 5000,
      }),
    close: () => context.close(),
  };
}

// The page's keyboard tab order as a player meets it: every stop from the start of the page to its
// end (where the focus leaves the page), each as its role and accessible name, the way the browser
// hands them to assistive technology, e.g. 'button "Sair"'. A stop met twice ends the walk too.
export async function tabStops(page, limit = 40) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const stops = [];
    let started = false;
    for (let i = 0; i < limit; i++) {
      await page.keyboard.press("Tab");
      const where = await page.evaluate((mark) => {
        const el = document.activeElement;
        if (!el || el === document.body) return "outside";
        if (el.__tabStopSeen) return "again";
        if (mark) el.__tabStopSeen = true;
        return "stop";
      }, started);
      if (where === "outside") {
        if (started) break;
        started = true;
        continue;
      }
      if (where === "again") break;
      if (!started) continue;
      stops.push(await describeFocus(cdp));
    }
    await page.evaluate(() => document.querySelectorAll("*").forEach((el) => delete el.__tabStopSeen));
    return stops;
  } finally {
    await cdp.detach();
  }
}

async function describeFocus(cdp) {
  const { result } = await cdp.send("Runtime.evaluate", { expression: "document.activeElement" });
  const { nodes } = await cdp.send("Accessibility.getPartialAXTree", { objectId: result.objectId, fetchRelatives: false });
  const node = nodes[0] ?? {};
  const name = String(node.name?.value ?? "").replace(/\s+/g, " ").trim();
  return `${node.role?.value ?? "none"} "${name.length > 40 ? name.slice(0, 40) + "…" : name}"`;
}

// Presses Tab until a stop named `name` (whatever its role) has the focus; answers its description.
export async function tabTo(page, name, limit = 40) {
  const cdp = await page.context().newCDPSession(page);
  try {
    for (let i = 0; i < limit; i++) {
      await page.keyboard.press("Tab");
      const stop = await describeFocus(cdp);
      if (stop.endsWith(` "${name}"`)) return stop;
    }
    throw new Error(`no tab stop named "${name}" in ${limit} presses of Tab`);
  } finally {
    await cdp.detach();
  }
}

// A screenshot of the whole window, checked for content: 980 by 552, a picture of many colours,
// drawn in the middle and transparent in the very corners (the window's rounded edge). With
// OSTREL_UI_SCREENSHOTS=<folder> it is also saved there as <name>.png.
export async function checkedScreenshot(page, name) {
  const png = await page.screenshot({ omitBackground: true });
  const dir = process.env.OSTREL_UI_SCREENSHOTS;
  if (dir) {
    await mkdir(dir, { recursive: true });
    await writeFile(join(dir, `${name}.png`), png);
  }
  const img = decodePng(png);
  const colours = new Set();
  for (let i = 0; i < img.data.length; i += 4 * 7) colours.add(img.data.readUInt32BE(i));
  return {
    width: img.width,
    height: img.height,
    colours: colours.size,
    pixel: (x, y) => Array.from(img.data.subarray((y * img.width + x) * 4, (y * img.width + x) * 4 + 4)),
  };
}

export { rm };
