// Injected after page_bridge.js by sign_in_test.sh: the page asks open_microsoft_auth_modal, as the
// login screen does, and reports its answer, how long it took, and which windows are left. In the
// modes where the sign-in page stays ("closed", "timeout"), a second sign-in while the first window
// is open is refused at once.
(async function () {
  if (window.__windowTestStarted) return;
  window.__windowTestStarted = true;
  const mode = "__MODE__";
  const limit = Number("__LIMIT__");
  const t0 = performance.now();
  const first = call("open_microsoft_auth_modal");
  if (mode === "closed" || mode === "timeout") {
    await sleep(1000);
    log("second", await timed(() => call("open_microsoft_auth_modal"), 1000));
  }
  const r = await first;
  const took = performance.now() - t0;
  log("result", r);
  // A redirect or a close is seen within a few polls; the time limit is kept to the poll.
  log("in_time", mode === "timeout" ? took >= limit && took < limit + 3000 : took < 20000);
  await sleep(500);
  log("windows_after", await call("plugin:window|get_all_windows"));
  log("ready", true);
  await call("plugin:window|close", { label: "main" });
})();
