// Injected into the launcher's own pages by the test hook (OSTREL_TEST_PAGE_SCRIPT), after
// page_bridge.js, whose helpers it uses; prints "TEST <name>=<json>" lines on the console.
(async function () {
  if (window.__windowTestStarted) return;
  window.__windowTestStarted = true;
  const mode = "__MODE__";

  if (mode === "close-now") {
    // A second close right behind the first finds the window gone and does nothing.
    send(JSON.stringify({ cmd: "plugin:window|close", args: { label: "main" } }));
    await call("plugin:window|close", { label: "main" });
    return;
  }

  if (mode === "threads") {
    const got = [];
    window.addEventListener("ostrel:event", (e) => got.push(e.detail.payload));
    await call("plugin:event|listen", { event: "probe", target: { kind: "Any" }, handler: 1 });
    log("emit_threads", await call("probe_emit_threads"));
    // The events sent before the answer reach the page before it.
    log("events_before_answer", got.length);
    for (let i = 0; i < 50 && got.length < 800; i++) await sleep(100);
    const next = [0, 0, 0, 0];
    let inOrder = true;
    for (const p of got) {
      if (p.i !== next[p.t]) inOrder = false;
      next[p.t] = p.i + 1;
    }
    log("events_in_order", { count: got.length, inOrder });
    log("worker_answer", await call("probe_worker_answer", { x: [1, "ü"] }));
    log("reject_value", await call("probe_reject_value"));
    log("throwing", await call("probe_throw"));
    log("unknown", await call("probe_nothing"));
    // A request the scheme finds nothing for is answered with an HTTP status.
    const miss = await fetch("/missing/page");
    log("missing", [miss.status, miss.headers.get("content-type")]);
    // The folder picker: the test cancels the first one and accepts the second.
    const options = { multiple: false, directory: true, defaultPath: "__PICK_DIR__", title: "Pick folder" };
    log("dialog_cancel", await call("plugin:dialog|open", { options }));
    log("dialog_accept", await call("plugin:dialog|open", { options }));
    log("ready", true);
    await call("plugin:window|close", { label: "main" });
    return;
  }

  if (mode === "history") {
    // Away to another page and back: the first page loads afresh, it is not kept for the way back.
    const step = sessionStorage.getItem("history-step");
    const finish = async (fromCache) => {
      log("back_from_cache", fromCache);
      log("ready", true);
      await call("plugin:window|close", { label: "main" });
    };
    window.addEventListener("pageshow", (e) => {
      if (e.persisted) void finish(true);
    });
    await sleep(300);
    if (!step) {
      sessionStorage.setItem("history-step", "away");
      location.assign("/second");
    } else if (step === "away") {
      sessionStorage.setItem("history-step", "back");
      history.back();
    } else {
      await finish(false);
    }
    return;
  }

  if (mode === "burst") {
    // 100,000 lines pushed at once: every one arrives, in order, while calls made meanwhile are
    // answered promptly.
    let count = 0, inOrder = true;
    window.addEventListener("ostrel:event", (e) => {
      if (e.detail.payload.message !== "burst " + count) inOrder = false;
      count++;
    });
    await call("plugin:event|listen", { event: "logs", target: { kind: "Any" }, handler: 1 });
    // The test samples the web process's memory at rest before the burst and after it.
    await sleep(1500);
    console.log("SAMPLE before");
    await sleep(500);
    log("burst_started", await call("probe_emit_burst"));
    const t0 = performance.now();
    let slowest = 0, calls = 0;
    while (count < 100000 && performance.now() - t0 < 60000) {
      const t = performance.now();
      await call("plugin:app|name");
      slowest = Math.max(slowest, performance.now() - t);
      calls++;
      await sleep(50);
    }
    console.log("burst figures: " + JSON.stringify({ ms: Math.round(performance.now() - t0), calls, slowest: Math.round(slowest) }));
    log("burst", { count, inOrder, answeredWithin1s: slowest < 1000 });
    await sleep(3000);
    console.log("SAMPLE after");
    await sleep(500);
    log("ready", true);
    await call("plugin:window|close", { label: "main" });
    return;
  }

  // Let the front end render first.
  await sleep(1000);
  log("version", await call("plugin:app|version"));
  log("name", await call("plugin:app|name"));
  log("title", await call("plugin:window|title"));
  log("inner_size", await call("plugin:window|inner_size"));
  log("is_resizable", await call("plugin:window|is_resizable"));
  log("set_title", await call("plugin:window|set_title", { title: "x" }));
  log("updater", await call("plugin:updater|check"));
  log("bare_open_url", await call("open_url", { url: "https://example.com/" }));
  log("open_file", await call("plugin:opener|open_url", { url: "file:///etc/passwd" }));
  log("open_with", await call("plugin:opener|open_url", { url: "https://example.com/with", with: "firefox" }));
  log("open_https", await call("plugin:opener|open_url", { url: "https://example.com/opened" }));

  // Pages come with their type (also visible to fetch) and without a security policy header.
  const served = [];
  for (const path of ["/", "/home", "/index%2Ehtml"]) {
    const r = await fetch(path);
    const body = await r.text();
    served.push([path, r.status, r.headers.get("content-type"), r.headers.get("content-security-policy"),
                 body.includes('id="app"') || body.includes("<html")]);
  }
  log("served", served);

  // Events: the page's own emit comes back to its listener, and an event nobody listens to
  // reaches no handler. The front end's own subscriptions ("logs" of its start-up) are not ours.
  const seen = [];
  window.addEventListener("ostrel:event", (e) => {
    if (e.detail.event !== "logs") seen.push(e.detail);
  });
  const id = await call("plugin:event|listen", { event: "test-event", target: { kind: "Any" }, handler: 7 });
  await call("plugin:event|emit", { event: "test-event", payload: { n: 1 } });
  await call("plugin:event|emit", { event: "other-event", payload: 2 });
  await sleep(200);
  log("events", seen.map((d) => [d.handler, d.event, d.id === id.v, d.payload]));

  // The bridge message: one JSON text per call, read strictly. Each hostile call is answered
  // promptly (well inside 5 s; a converted 10 MB typed array took minutes) and the window stays
  // responsive.
  const base64 = (bytes) => {
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
  log("no_page_channel", !(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ostrel));
  log("typed_array_args", await timed(async () =>
    answer(await send({ cmd: "get_system_ram", args: new Uint8Array(10 * 1024 * 1024) }))));
  // Written before the clock starts: encoding 10 MB in the page's interpreter takes a second on a
  // busy machine, and the answer is what is timed.
  const tooLarge = JSON.stringify({ cmd: "get_system_ram", bytes: base64(new Uint8Array(10 * 1024 * 1024)) });
  log("typed_array_bytes", await timed(async () => answer(await send(tooLarge))));
  const small = answer(await send(JSON.stringify({ cmd: "get_system_ram", bytes: base64(new Uint8Array(16)) })));
  log("small_bytes", [small.ok, typeof small.v]);
  log("nul_name", await timed(() => call("get_system_ram\u0000x")));
  log("nul_service", await call("plugin:app|version\u0000x"));
  log("wide_text", await call("get_system_ram", { pad: "\u00e9".repeat(600000) }));
  log("raw_nul", answer(await send('{"cmd":"get_system_ram"}\u0000')));
  // Text that is not well-formed UTF-16 (a lone surrogate anywhere) is refused whole; a pair is text.
  const surrogates = [];
  for (const m of ['{"cmd":"plugin:app|version"}\ud800 junk', '{"cmd":"plugin:app|version"}\udc00',
                   '{"cmd":"plugin:app|version","args":{"pad":"\udfff\ud800"}}',
                   '{"cmd":"plugin:app|version","args":{"pad":"\ud83d\ude00"}}'])
    surrogates.push(answer(await send(m)));
  log("surrogates", surrogates);
  log("not_json", answer(await send("get_system_ram")));
  log("no_cmd", answer(await send('{"args":{}}')));
  log("after_hostile", await timed(() => call("plugin:app|version")));

  // Frames of other origins never load in the main view, so they never reach the bridge; a blank
  // frame written by the page itself shares its origin and does (it shows the probe works).
  const framed = [];
  window.addEventListener("message", (e) => {
    if (e.data && e.data.frameTest) framed.push([e.data.kind, e.data.reply]);
  });
  // A frame reaches the bridge only through the relay of the top page, which only a frame of the
  // same origin can reach.
  const probe = (kind) =>
    "<script>try{var p=parent,id='frame-" + kind + "';" +
    "p.addEventListener('ostrel:reply',function(e){if(e.detail&&e.detail.id===id)" +
    "p.postMessage({frameTest:1,kind:'" + kind + "',reply:e.detail.reply},'*')});" +
    "p.dispatchEvent(new p.CustomEvent('ostrel:call',{detail:{id:id,message:" +
    "JSON.stringify({cmd:'plugin:app|version',args:{}})},cancelable:true}));}catch(_){}<\/script>";
  const frame = (src) => {
    const f = document.createElement("iframe");
    f.style.cssText = "position:absolute;width:0;height:0;border:0;visibility:hidden";
    if (src) f.src = src;
    document.body.appendChild(f);
    return f;
  };
  const frames = [
    frame("data:text/html," + encodeURIComponent(probe("data"))),
    frame(URL.createObjectURL(new Blob([probe("blob")], { type: "text/html" }))),
    frame(null),
  ];
  frames[2].contentDocument.write(probe("blank"));
  frames[2].contentDocument.close();
  await sleep(1000);
  frames.forEach((f) => f.remove());
  log("frames", framed.sort());

  // A link to another origin in a new window goes to the system's handler.
  const a = document.createElement("a");
  a.href = "https://example.com/blank-link";
  a.target = "_blank";
  document.body.appendChild(a);
  a.click();
  // A scripted navigation away from the application's pages is refused.
  location.href = "https://example.com/navigated";
  await sleep(500);
  log("still_app_page", location.protocol === "app:");

  log("ready", true);
  // The test takes its screenshot now; then the page closes the window.
  await sleep(2500);
  await call("plugin:window|close", { label: "main" });
})();
