// Signing in: the sign-in button, the account stored with its tokens in protected storage, the
// home page, and a launch that sends the whole account.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { openPage } from "./harness.mjs";
import { ACCOUNT, launcherAnswers, signedIn } from "./world.mjs";

export default function signinSuite(ctx) {
  describe("sign-in", () => {
    test("signs in through the sign-in window and lands on the home page signed in", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/", {
        answers: launcherAnswers({ open_microsoft_auth_modal: { $: "hold" } }),
      });
      const signIn = p.page.getByRole("button", { name: "Entrar com Microsoft" });
      await signIn.click();
      const waiting = p.page.getByRole("button", { name: "Autenticando..." });
      await waiting.waitFor();
      assert.equal(await waiting.isDisabled(), true);
      await p.release("open_microsoft_auth_modal", "THE-CODE");
      await p.page.waitForURL(/\/home$/, { timeout: 5000 });
      await p.page.locator("[data-username]").getByText("Aurelia").waitFor();

      const calls = await p.allCalls();
      const auth = calls.find((c) => c.cmd === "authenticate_microsoft");
      assert.deepEqual(auth.args, { code: "THE-CODE" });
      const entry = await p.entry();
      assert.ok(!entry.includes(ACCOUNT.accessToken) && !entry.includes(ACCOUNT.refreshToken), entry);
      assert.equal(JSON.parse(entry).authMethod, "microsoft");
      const secrets = await p.secrets();
      assert.equal(JSON.parse(secrets["microsoft-account-tokens"]).refreshToken, ACCOUNT.refreshToken);

      // Play sends the whole account, tokens restored from protected storage.
      await p.page.locator("[data-action=play]:not([disabled])").click();
      await p.waitForCall("launch_ostrel");
      const launch = (await p.calls()).find((c) => c.cmd === "launch_ostrel");
      assert.deepEqual(launch.args.settings.microsoftAccount, ACCOUNT);
      assert.equal(launch.args.settings.authMethod, "microsoft");
      assert.deepEqual(p.errors, []);
      await p.close();
    });

    test("a closed sign-in window gives the button back and keeps the player signed out", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/", {
        answers: launcherAnswers({ open_microsoft_auth_modal: { $: "reject", v: "Authentication window was closed" } }),
      });
      await p.page.getByRole("button", { name: "Entrar com Microsoft" }).click();
      await p.waitForCall("open_microsoft_auth_modal");
      await p.page.waitForFunction(() => document.body.textContent.includes("Entrar com Microsoft"));
      assert.equal(await p.page.getByRole("button", { name: "Entrar com Microsoft" }).isEnabled(), true);
      assert.ok(p.consoleLines.some((l) => l.startsWith("Falha na autenticação Microsoft:")), p.consoleLines.join("\n"));
      assert.equal(JSON.parse(await p.entry()).username, "OstrelPlayer");
      assert.equal(new URL(p.page.url()).pathname, "/");
      await p.close();
    });

    test("a player already signed in passes from '/' to '/home'", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/", { answers: launcherAnswers(), ...signedIn() });
      await p.page.waitForURL(/\/home$/, { timeout: 5000 });
      await p.page.locator("[data-username]").getByText("Aurelia").waitFor();
      await p.close();
    });

    test("without its tokens in protected storage, a stored account is signed out", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/", {
        answers: launcherAnswers({ "plugin:secrets|get": { $: "reject", v: "The secret service is not available" } }),
        settings: signedIn().settings,
      });
      await p.page.getByRole("button", { name: "Entrar com Microsoft" }).waitFor();
      await p.page.waitForTimeout(300);
      assert.equal(new URL(p.page.url()).pathname, "/");
      await p.close();
    });
  });
}
