// Injected into the launcher's own pages by the test hook (OSTREL_TEST_PAGE_SCRIPT). Talks to the
// raw bridge the way the client module does and prints "TEST <name>=<json>" lines on the console.
(async function () {
  if (window.__windowTestStarted) return;
  window.__windowTestStarted = true;
  const bridge = window.webkit.messageHandlers.ostrel;
  const MARK = "ostrel-reply:";
  const call = async (cmd, args) => {
    const reply = await bridge.postMessage({ cmd, args: args || {} });
    return JSON.parse(reply.slice(MARK.length));
  };
  const log = (name, value) => console.log("TEST " + name + "=" + JSON.stringify(value));
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const mode = "__MODE__";

  if (mode === "close-now") {
    // A second close right behind the first finds the window gone and does nothing.
    bridge.postMessage({ cmd: "plugin:window|close", args: { label: "main" } });
    await call("plugin:window|close", { label: "main" });
    return;
  }

  if (mode === "threads") {
    const got = [];
    window.addEventListener("ostrel:event", (e) => got.push(e.detail.payload));
    await call("plugin:event|listen", { event: "probe", target: { kind: "Any" }, handler: 1 });
    log("emit_threads", await call("probe_emit_threads"));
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
    // The folder picker: the test cancels the first one and accepts the second.
    const options = { multiple: false, directory: true, defaultPath: "__PICK_DIR__", title: "Pick folder" };
    log("dialog_cancel", await call("plugin:dialog|open", { options }));
    log("dialog_accept", await call("plugin:dialog|open", { options }));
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

  // Events: the page's own emit comes back to its listener.
  const seen = [];
  window.addEventListener("ostrel:event", (e) => seen.push(e.detail));
  const id = await call("plugin:event|listen", { event: "test-event", target: { kind: "Any" }, handler: 7 });
  await call("plugin:event|emit", { event: "test-event", payload: { n: 1 } });
  await call("plugin:event|emit", { event: "other-event", payload: 2 });
  await sleep(200);
  log("events", seen.map((d) => [d.handler, d.event, d.id === id.v, d.payload]));

  // Frames of other origins never load in the main view, so they never reach the bridge; a blank
  // frame written by the page itself shares its origin and does (it shows the probe works).
  const framed = [];
  window.addEventListener("message", (e) => {
    if (e.data && e.data.frameTest) framed.push([e.data.kind, e.data.reply]);
  });
  const probe = (kind) =>
    "<script>var b=window.webkit&&window.webkit.messageHandlers&&window.webkit.messageHandlers.ostrel;" +
    "if(b)b.postMessage({cmd:'plugin:app|version',args:{}}).then(function(r){" +
    "parent.postMessage({frameTest:1,kind:'" + kind + "',reply:r},'*')});<\/script>";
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
