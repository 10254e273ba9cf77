// The window tests' page helpers, put in front of each test page script: they talk to the bridge's
// relay the way the client module does (one JSON text per call, see shell/page_scripts.h).
const MARK = "ostrel-reply:";
let nextTestCall = 1;
// Hands `message` (any value) to the relay; resolves with the reply text, or null when nothing
// took the call.
const send = (message) =>
  new Promise((resolve) => {
    const id = "test-" + nextTestCall++;
    const onReply = (e) => {
      if (!e.detail || e.detail.id !== id) return;
      window.removeEventListener("ostrel:reply", onReply);
      resolve(e.detail.reply);
    };
    window.addEventListener("ostrel:reply", onReply);
    const ev = new CustomEvent("ostrel:call", { detail: { id, message }, cancelable: true });
    if (window.dispatchEvent(ev)) resolve(null);
  });
// {ok, v} of a reply text.
const answer = (reply) => (typeof reply === "string" ? JSON.parse(reply.slice(MARK.length)) : reply);
const call = async (cmd, args) => answer(await send(JSON.stringify({ cmd, args: args || {} })));
const log = (name, value) => console.log("TEST " + name + "=" + JSON.stringify(value));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// [what f answers, whether it answered within `ms` milliseconds]
const timed = async (f, ms = 5000) => {
  const t0 = performance.now();
  const v = await f();
  return [v, performance.now() - t0 < ms];
};
// What an element shows, its white space folded (null for no element); the whole page's.
const text = (el) => (el ? el.textContent.replace(/\s+/g, " ").trim() : null);
const pageText = () => text(document.body) || "";
// What f (awaited) answers once it answers something, checked every 100 ms; null after `ms`.
const waitFor = async (f, ms = 30000) => {
  const t0 = Date.now();
  for (;;) {
    const v = await f();
    if (v) return v;
    if (Date.now() - t0 > ms) return null;
    await sleep(100);
  }
};
const button = (label) => [...document.querySelectorAll("button")].find((b) => text(b) === label) || null;
// Gives up: the reason goes out as "TEST stuck=..." and the window closes.
const stuck = async (where) => {
  log("stuck", [where, location.pathname, pageText().slice(0, 400)]);
  await call("plugin:window|close");
};
