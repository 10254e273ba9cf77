// The home page at rest and under a chatty game: decorative motion only while someone looks, and
// a burst of game lines that leaves the page answering.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { openPage } from "./harness.mjs";
import { launcherAnswers, signedIn } from "./world.mjs";

// The running animations of the decorative pieces (the avatar's pulse, the play button's sheen),
// each with the properties its keyframes move.
const decorMotion = (p) =>
  p.page.evaluate(() =>
    document
      .getAnimations()
      .filter((a) => a.playState === "running" && a.effect?.target?.closest("[data-decor]"))
      .map((a) => [
        ...new Set(
          a.effect.getKeyframes().flatMap((k) => Object.keys(k).filter((key) => !["offset", "computedOffset", "easing", "composite"].includes(key))),
        ),
      ].sort()),
  );

// A hand on the mouse: the page is in use again.
let x = 400;
const wake = (p) => p.page.mouse.move((x = x === 400 ? 401 : 400), 300);

export default function restSuite(ctx) {
  describe("quiet at rest", () => {
    test("decorative motion moves layers only, and stops out of focus, unused, while the game runs", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", { answers: launcherAnswers(), ...signedIn() });
      await p.page.locator("[data-action=play][data-look=ready]").waitFor();
      await wake(p);
      const moving = await decorMotion(p);
      assert.equal(moving.length, 2, JSON.stringify(moving));
      for (const props of moving) assert.ok(props.every((k) => ["opacity", "transform"].includes(k)), JSON.stringify(props));

      await p.page.evaluate(() => window.dispatchEvent(new Event("blur")));
      assert.deepEqual(await decorMotion(p), [], "unfocused");
      await p.page.evaluate(() => window.dispatchEvent(new Event("focus")));
      await wake(p);
      assert.equal((await decorMotion(p)).length, 2);
      // The sheen is not left standing in the middle of the button.
      await p.page.evaluate(() => window.dispatchEvent(new Event("blur")));
      assert.equal(await p.page.locator("[data-shimmer]").evaluate((el) => getComputedStyle(el).opacity), "0");
      await p.page.evaluate(() => window.dispatchEvent(new Event("focus")));

      await p.setAnswer("is_minecraft_running", true);
      await p.emit("minecraft-started", "started");
      await p.page.locator("[data-action=play][data-look=running]").waitFor();
      assert.deepEqual(await decorMotion(p), [], "game running");
      await p.setAnswer("is_minecraft_running", false);
      await p.emit("minecraft-exited", "exited");
      await p.page.locator("[data-action=play][data-look=ready]").waitFor();
      await wake(p);
      assert.equal((await decorMotion(p)).length, 2);

      // Left alone, the page comes to rest.
      await p.page.waitForFunction(() => document.getAnimations().every((a) => !a.effect?.target?.closest("[data-decor]") || a.playState !== "running"), null, {
        timeout: 15_000,
      });
      await wake(p);
      assert.equal((await decorMotion(p)).length, 2);

      await p.page.emulateMedia({ reducedMotion: "reduce" });
      assert.deepEqual(await decorMotion(p), [], "reduced motion");
      await p.close();
    });
  });

  describe("a chatty game", () => {
    test("100,000 game lines: the page keeps answering and the console holds the last 5,000 in order", async () => {
      const p = await openPage(ctx.browser, ctx.origin + "/home", {
        answers: launcherAnswers(),
        ...signedIn({ developer_mode: true, launcher_logs: false }),
      });
      await p.page.locator("[data-action=play][data-look=ready]").waitFor();
      const TOTAL = 100_000;
      // The shell hands the page the lines of one frame in one script evaluation.
      const BATCH = 2_000;
      // Longest stall of the page's event loop, seen by a 10 ms timer.
      await p.page.evaluate(() => {
        window.__stall = 0;
        let last = performance.now();
        window.__probe = setInterval(() => {
          const now = performance.now();
          window.__stall = Math.max(window.__stall, now - last);
          last = now;
        }, 10);
      });
      // Calls into the page while the lines come (through the test's own connection, whose round
      // trip is part of the figure, so it is reported, not judged).
      let feeding = true;
      const answers = [];
      const asking = (async () => {
        while (feeding) {
          const t0 = Date.now();
          await p.page.evaluate(() => document.querySelectorAll("[data-console-body] [data-type]").length);
          answers.push(Date.now() - t0);
          await new Promise((r) => setTimeout(r, 20));
        }
      })();
      const t0 = Date.now();
      for (let from = 0; from < TOTAL; from += BATCH) {
        // One batch of lines per script evaluation, as the shell delivers them.
        await p.page.evaluate(
          ([a, n]) => {
            for (let i = a; i < a + n; i++) window.__emit("logs", { type: "minecraft", message: `[Render thread/INFO]: line ${i}` });
          },
          [from, BATCH],
        );
        await new Promise((r) => setTimeout(r, 16));
      }
      await p.page.waitForFunction(
        (last) => document.querySelector("[data-console-body] [data-chunk]:last-child > [data-type]:last-child")?.textContent === last,
        `[Render thread/INFO]: line ${TOTAL - 1}`,
        { timeout: 20_000 },
      );
      const burstMs = Date.now() - t0;
      feeding = false;
      await asking;
      const lines = await p.page.evaluate(() => [...document.querySelectorAll("[data-console-body] [data-type]")].map((d) => d.textContent));
      assert.equal(lines.length, 5000);
      assert.ok(lines.every((l, i) => l === `[Render thread/INFO]: line ${TOTAL - 5000 + i}`), "the last 5,000 lines, in order");
      const stall = await p.page.evaluate(() => (clearInterval(window.__probe), window.__stall));
      const slowest = Math.max(...answers);
      console.log(`# burst of ${TOTAL} lines: ${burstMs} ms, longest stall ${Math.round(stall)} ms, slowest call from the test ${slowest} ms`);
      // A bridge answer waits at most as long as the page's longest stall. The page that froze under
      // such a burst stood still for 17-25 s; one that keeps up stalls for a tenth of a second here,
      // up to half a second on two busy cores (the figure for a quiet machine is
      // bench/chatty_game.sh's to measure).
      assert.ok(stall < 2000, `the page stalled for ${Math.round(stall)} ms`);
      assert.deepEqual(p.errors, []);
      await p.close();
    });
  });
}
