// The built front end in Debian's chromium with the shell's bridge faked: built and served once,
// then each suite's pages in contexts of their own.
// OSTREL_UI_SCREENSHOTS=<folder> also saves the checked screenshots there.
import { after, before } from "node:test";
import { buildFrontEnd, rm, serveFolder, startBrowser } from "./harness.mjs";
import failuresSuite from "./failures.suite.mjs";
import homeSuite from "./home.suite.mjs";
import restSuite from "./rest.suite.mjs";
import settingsSuite from "./settings.suite.mjs";
import shellSuite from "./shell.suite.mjs";
import signinSuite from "./signin.suite.mjs";
import updateSuite from "./update.suite.mjs";

const ctx = {};

before(async () => {
  ctx.dist = await buildFrontEnd();
  ctx.server = await serveFolder(ctx.dist);
  ctx.chromium = await startBrowser();
  ctx.browser = ctx.chromium.browser;
  ctx.origin = ctx.server.origin;
});

after(async () => {
  await ctx.chromium?.close();
  await ctx.server?.close();
  if (ctx.dist) await rm(ctx.dist, { recursive: true, force: true });
});

shellSuite(ctx);
signinSuite(ctx);
updateSuite(ctx);
homeSuite(ctx);
settingsSuite(ctx);
failuresSuite(ctx);
restSuite(ctx);
