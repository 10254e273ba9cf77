// The page side of play_test.sh (mode __MODE__), run in each page of the real front end: on "/"
// it stores the player and opens "/home"; there it presses Play and reports "TEST name=value"
// lines. "SHOT name" asks the test for a screenshot.
const MODE = "__MODE__";
const text = (el) => (el ? el.textContent.replace(/\s+/g, " ").trim() : null);
const waitFor = async (f, ms = 30000) => {
  const t0 = Date.now();
  for (;;) {
    const v = f();
    if (v) return v;
    if (Date.now() - t0 > ms) return null;
    await sleep(100);
  }
};
const stuck = async (where) => {
  log("stuck", [where, location.pathname, text(document.body).slice(0, 400)]);
  await call("plugin:window|close");
};
// The window shows a change a moment after the page makes it, later still on a busy machine.
const shotPause = () => sleep(2500);
const play = () => document.querySelector("button[data-action=play]");
// The backend's and the game's lines as they come (developer mode is off: the page shows none).
const seen = [];
window.addEventListener("ostrel:event", (e) => {
  const d = e.detail;
  if (d && d.event === "logs" && d.payload) seen.push(d.payload.message);
});

async function homePage() {
  if (!(await waitFor(() => play() && !play().disabled))) return stuck("play button");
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
    JSON.stringify({ username: "Tester", allocatedRam: 2, authMethod: "offline", minimize_on_launch: MODE === "minimise" }),
  );
  // Once the first page has been drawn: a page load before that leaves the window undrawn.
  window.addEventListener("load", () => setTimeout(() => location.assign("/home"), 500));
} else if (location.pathname === "/home") {
  void homePage();
}
