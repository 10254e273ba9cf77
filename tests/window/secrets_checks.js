// Injected after page_bridge.js by secrets_test.sh: the shell's protected storage
// ("plugin:secrets|get/set/delete") as the front end uses it. Modes:
//   write    stores values (one stays for the next run) and checks the answers and refusals
//   read     a second run of the program finds the value the first one left, then removes it
//   missing  no secret service on the bus: each call fails at once with a clear text
//   stalled  a secret service that never answers: the call fails at the time limit, and the
//            window answers other calls in the meantime
(async function () {
  if (window.__windowTestStarted) return;
  window.__windowTestStarted = true;
  const mode = "__MODE__";
  const KEPT = "ostrel-kept-7f3a9c tök€n ✓";
  const get = (key) => call("plugin:secrets|get", { key });
  const set = (key, value) => call("plugin:secrets|set", { key, value });
  const del = (key) => call("plugin:secrets|delete", { key });

  if (mode === "write") {
    log("set", await set("account.refreshToken", "first"));
    log("overwrite", await set("account.refreshToken", KEPT));
    log("get", await get("account.refreshToken"));
    log("get_missing", await get("never.stored"));
    log("set_other", await set("account.accessToken", "short-lived"));
    log("delete", await del("account.accessToken"));
    log("get_deleted", await get("account.accessToken"));
    log("delete_missing", await del("never.stored"));
    log("no_key", await call("plugin:secrets|get", {}));
    log("no_value", await call("plugin:secrets|set", { key: "k" }));
    log("nul_key", await get("a\u0000b"));
    log("unknown_command", await call("plugin:secrets|list", {}));
  } else if (mode === "read") {
    log("read_back", await get("account.refreshToken"));
    log("delete", await del("account.refreshToken"));
    log("gone", await get("account.refreshToken"));
  } else if (mode === "missing") {
    for (const [name, f] of [["get", () => get("k")], ["set", () => set("k", "v")], ["delete", () => del("k")]]) {
      const [r, fast] = await timed(f, 3000);
      log("missing_" + name, [r.ok, typeof r.v === "string" && r.v.startsWith("Protected storage is not available: "), fast]);
    }
    log("still_answers", await timed(() => call("plugin:app|version"), 1000));
  } else if (mode === "stalled") {
    const t0 = performance.now();
    const pending = get("k");
    // The window keeps answering while the secret service does not.
    await sleep(500);
    log("while_waiting", await timed(() => call("plugin:app|version"), 1000));
    const r = await pending;
    const took = performance.now() - t0;
    log("stalled_get", [r, took > 3500 && took < 8000]);
  }
  log("ready", true);
  await call("plugin:window|close", { label: "main" });
})();
