// The page side of play_test.sh (mode __MODE__), run in each page of the real front end: on "/"
// it stores the player and opens "/home"; there it presses Play and reports "TEST name=value"
// lines. "SHOT name" asks the test for a screenshot.
const MODE = "__MODE__";
// The window shows a change a moment after the page makes it, later still on a busy machine.
const shotPause = () => sleep(2500);
const play = () => document.querySelector("button[data-action=play]");
// The backend's and the game's lines as they come, but for the game's "burst <i>" lines, which
// are only counted (in order while each is the next one), with the time of the first and the last.
const seen = [];
const burst = { count: 0, inOrder: true, first: 0, last: 0 };
let gameEnded = false;
window.addEventListener("ostrel:event", (e) => {
  const d = e.detail;
  if (d && d.event === "minecraft-exited") gameEnded = true;
  if (!d || d.event !== "logs" || !d.payload) return;
  const message = d.payload.message;
  if (typeof message === "string" && message.startsWith("burst ")) {
    if (message !== "burst " + burst.count) burst.inOrder = false;
    if (burst.count === 0) burst.first = performance.now();
    burst.last = performance.now();
    burst.count++;
  } else {
    seen.push(message);
  }
});

// The chatty game: it prints BURST_LINES lines at once while the page keeps calling the bridge
// every 50 ms and a 16 ms timer keeps ticking; "SAMPLE before" and "SAMPLE after" ask the test for
// the program's memory, on the home page at rest before Play and 5 s after the game has ended.
const BURST_LINES = 100000;
async function chattyGame() {
  const update = await waitFor(() => document.querySelector("button[data-action=update]"));
  if (!update) return stuck("update button");
  update.click();
  if (!(await waitFor(() => play() && play().dataset.look === "ready", 60000))) return stuck("modpack update");
  await sleep(3000);
  console.log("SAMPLE before");
  await sleep(1000);

  // [time of the answer, how long it took] of each call; the time of each tick.
  const answers = [];
  const ticks = [];
  let calling = true;
  const timer = setInterval(() => ticks.push(performance.now()), 16);
  const caller = (async () => {
    while (calling) {
      const t = performance.now();
      await call("plugin:app|version");
      const now = performance.now();
      answers.push([now, now - t]);
      await sleep(50);
    }
  })();
  play().click();
  const all = await waitFor(() => burst.count >= BURST_LINES || null, 150000);
  // The console draws its last lines a moment after they arrive.
  const body = () => document.querySelector("[data-console-body]");
  const lines = () => [...(body() ? body().querySelectorAll("[data-type]") : [])].map((l) => l.textContent);
  await waitFor(() => lines().includes("burst " + (BURST_LINES - 1)) || null, 20000);
  await sleep(1000);
  calling = false;
  await caller;
  clearInterval(timer);
  log("burst", { count: burst.count, inOrder: burst.inOrder, all: Boolean(all) });

  // While the lines came: from the first one to a second after the last.
  const during = (t) => t >= burst.first && t <= burst.last + 1000;
  let slowest = 0, calls = 0, gap = 0;
  for (const [t, ms] of answers) {
    if (!during(t)) continue;
    slowest = Math.max(slowest, ms);
    calls++;
  }
  for (let i = 1; i < ticks.length; i++) {
    if (during(ticks[i])) gap = Math.max(gap, ticks[i] - ticks[i - 1]);
  }
  console.log("chatty figures: " + JSON.stringify({
    slowest_answer_ms: Math.round(slowest), calls, longest_timer_gap_ms: Math.round(gap),
    burst_ms: Math.round(burst.last - burst.first),
  }));
  log("answered_within_1s", calls > 0 && slowest < 1000);

  // The console keeps its last lines, in order, up to the last of the burst; the game's own last
  // line may follow it when the game has ended meanwhile.
  const shown = lines();
  const end = shown.lastIndexOf("burst " + (BURST_LINES - 1));
  const tail = shown.slice(0, end + 1).filter((l) => l.startsWith("burst "));
  const consecutive = tail.every((l, i) => i === 0 || l === "burst " + (Number(tail[i - 1].slice(6)) + 1));
  log("console", {
    capped: shown.length > 0 && shown.length <= 5000,
    last: end >= 0 && shown.slice(end + 1).every((l) => l === "Fake game exiting"),
    consecutive: tail.length > 1000 && consecutive,
  });
  console.log("console lines: " + shown.length + ", last: " + JSON.stringify(shown.at(-1)));
  await shotPause();
  console.log("SHOT chatty");
  await sleep(1500);

  if (!(await waitFor(() => gameEnded, 60000))) return stuck("game end");
  await sleep(5000);
  console.log("SAMPLE after");
  await sleep(1000);
  await call("plugin:window|close");
}

async function homePage() {
  if (!(await waitFor(() => play() && !play().disabled))) return stuck("play button");
  if (MODE === "chatty") return chattyGame();
  if (MODE === "minimise") {
    // A fresh install: the modpack first, as a player would.
    const update = await waitFor(() => document.querySelector("button[data-action=update]"));
    if (!update) return stuck("update button");
    update.click();
    if (!(await waitFor(() => play() && play().dataset.look === "ready", 60000))) return stuck("modpack update");
    play().click();
    // The game's lines come as events; the minimising follows the game's start.
    const started = await waitFor(() => seen.includes("Fake game started") || null, 150000);
    log("launched", Boolean(started));
    log("visibility", (await waitFor(() => (document.visibilityState === "hidden" ? "hidden" : null), 10000)) || document.visibilityState);
    await sleep(3000);
    await call("plugin:window|close");
    return;
  }
  log("developer_console", Boolean(document.querySelector("[data-console]")));
  play().click();
  // Three install attempts, 3 s apart, each refused at once by the closed ports.
  const notice = await waitFor(() => {
    const n = document.querySelector("[role=alert][data-failure=launch]");
    return n && text(n.querySelector("[data-failure-detail]")) ? n : null;
  }, 60000);
  if (!notice) return stuck("failure notice");
  const detail = text(notice.querySelector("[data-failure-detail]"));
  log("notice", [
    text(notice.querySelector("[data-failure-title]")),
    text(notice.querySelector("[data-failure-reason]")),
    detail.startsWith("Failed to launch modpack: ") && detail.includes("error sending request"),
  ]);
  log("console_lines", [
    seen.some((l) => l.startsWith("[Launcher:Zund][WARN] Install attempt 3 failed: ")),
    seen.some((l) => l.startsWith("[Launcher:Zund][ERROR] All installation attempts failed.")),
  ]);
  await shotPause();
  console.log("SHOT failure");
  await sleep(1500);
  notice.querySelector("button[aria-label='Fechar aviso']").click();
  log("dismissed", Boolean(await waitFor(() => !document.querySelector("[role=alert]"), 5000)));
  await call("plugin:window|close");
}

if (location.pathname === "/") {
  localStorage.setItem(
    "OstrelLauncher_settings",
    JSON.stringify({
      username: "Tester",
      allocatedRam: 2,
      authMethod: "offline",
      minimize_on_launch: MODE === "minimise",
      developer_mode: MODE === "chatty",
      launcher_logs: false,
    }),
  );
  // Once the first page has been drawn: a page load before that leaves the window undrawn.
  window.addEventListener("load", () => setTimeout(() => location.assign("/home"), 500));
} else if (location.pathname === "/home") {
  void homePage();
}
