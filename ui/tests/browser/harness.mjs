// Shared set-up of the browser tests: build the front end into a temporary folder, serve it on
// 127.0.0.1 the way the shell does (exact file, else the entry page), and drive Debian's chromium
// through playwright-core with the shell's bridge replaced by a recording fake.
import { mkdtemp, readFile, rm, stat } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { chromium } from "playwright-core";
import { installFakeBridge } from "./fake-bridge.mjs";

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
  const profile = await mkdtemp(join(tmpdir(), "ostrel-ui-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    chromiumSandbox: false,
    args: CHROMIUM_ARGS,
    viewport: { width: 980, height: 552 },
  });
  // Only our loopback server is reachable: the front end must not depend on the network.
  await context.route(/^(?!http:\/\/127\.0\.0\.1:)/, (route) => route.abort());
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Opens `url` in a fresh page whose bridge answers through `answers` (command name -> value, or
// { reject: value }). Returns the page and a function that reads the calls the page made.
export async function openPage(context, url, answers = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.addInitScript(installFakeBridge, answers);
  await page.goto(url);
  const calls = () => page.evaluate(() => window.__bridgeCalls.slice());
  return { page, calls, errors };
}

export { rm };
