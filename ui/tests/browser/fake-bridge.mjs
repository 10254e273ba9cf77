// Runs inside the page before its own scripts (page.addInitScript): stands in for the shell's
// bridge relay. Like the shell, it takes each call ("ostrel:call", one JSON text {cmd, args}) and
// replies ("ostrel:reply") with "ostrel-reply:" + {"ok": boolean, "v": value}.
//
// setup.answers maps a command name to its answer: a plain value, or a spec object with a "$" key:
//   { $: "reject", v }          the call is refused with v
//   { $: "hold" }               the call waits until window.__release(cmd, answer) answers it
//   { $: "delay", ms, then }    `then` answers after ms milliseconds
//   { $: "seq", list }          successive calls take the list's answers; the last one repeats
// Commands without an answer are refused the way the shell refuses an unknown command, except
// those the fake serves itself: event subscription ("plugin:event|listen"/"unlisten"; the test
// pushes events with window.__emit(event, payload)) and protected storage ("plugin:secrets|..."),
// kept in the tab's session storage so that it outlives page loads, like the system's keyring.
//
// setup.settings (and setup.secrets) seed local storage's settings entry (and the fake keyring)
// once per tab, before the first page load. Every call is recorded in window.__bridgeCalls (this
// page load) and in session storage (all page loads of the tab).
export function installFakeBridge(setup) {
  const ss = window.sessionStorage;
  if (!ss.getItem("__fake_seeded")) {
    ss.setItem("__fake_seeded", "1");
    if (setup.settings !== undefined) {
      const text = typeof setup.settings === "string" ? setup.settings : JSON.stringify(setup.settings);
      localStorage.setItem("OstrelLauncher_settings", text);
    }
    ss.setItem("__fake_secrets", JSON.stringify(setup.secrets || {}));
    ss.setItem("__fake_calls", "[]");
  }
  const secrets = () => JSON.parse(ss.getItem("__fake_secrets") || "{}");
  const saveSecrets = (s) => ss.setItem("__fake_secrets", JSON.stringify(s));

  const calls = [];
  window.__bridgeCalls = calls;
  const record = (m) => {
    calls.push(m);
    const all = JSON.parse(ss.getItem("__fake_calls") || "[]");
    all.push({ cmd: m.cmd, args: m.args, page: location.pathname });
    ss.setItem("__fake_calls", JSON.stringify(all));
  };

  const answers = Object.assign({}, setup.answers || {});
  const counters = {};
  const held = {};
  window.__setAnswer = (cmd, spec) => {
    answers[cmd] = spec;
  };
  window.__release = (cmd, spec) => {
    const waiting = held[cmd] || [];
    held[cmd] = [];
    waiting.forEach((w) => w(spec));
    return waiting.length;
  };
  window.__held = (cmd) => (held[cmd] || []).length;

  const listeners = [];
  let nextEventId = 1;
  window.__emit = (event, payload) => {
    let n = 0;
    for (const l of listeners.slice()) {
      if (l.event !== event) continue;
      n++;
      window.dispatchEvent(new CustomEvent("ostrel:event", { detail: { handler: l.handler, event, id: l.id, payload } }));
    }
    return n;
  };
  window.__listening = (event) => listeners.filter((l) => l.event === event).length;

  const builtin = {
    "plugin:event|listen": (a) => {
      const id = nextEventId++;
      listeners.push({ event: a.event, handler: a.handler, id });
      return { ok: true, v: id };
    },
    "plugin:event|unlisten": (a) => {
      const i = listeners.findIndex((l) => l.id === a.eventId);
      if (i >= 0) listeners.splice(i, 1);
      return { ok: true, v: null };
    },
    "plugin:secrets|get": (a) => ({ ok: true, v: Object.prototype.hasOwnProperty.call(secrets(), a.key) ? secrets()[a.key] : null }),
    "plugin:secrets|set": (a) => {
      const s = secrets();
      s[a.key] = a.value;
      saveSecrets(s);
      return { ok: true, v: null };
    },
    "plugin:secrets|delete": (a) => {
      const s = secrets();
      delete s[a.key];
      saveSecrets(s);
      return { ok: true, v: null };
    },
  };

  const settle = (cmd, spec) => {
    if (spec && typeof spec === "object" && !Array.isArray(spec) && "$" in spec) {
      switch (spec.$) {
        case "reject":
          return Promise.resolve({ ok: false, v: spec.v });
        case "hold":
          return new Promise((r) => (held[cmd] = held[cmd] || []).push(r)).then((next) => settle(cmd, next));
        case "delay":
          return new Promise((r) => setTimeout(r, spec.ms)).then(() => settle(cmd, spec.then));
        case "seq": {
          const i = counters[cmd] = (counters[cmd] || 0) + 1;
          return settle(cmd, spec.list[Math.min(i, spec.list.length) - 1]);
        }
      }
    }
    return Promise.resolve({ ok: true, v: spec === undefined ? null : spec });
  };

  // Each call is one JSON text (see src/lib/ipc.ts), taken from "ostrel:call" and answered with
  // "ostrel:reply", as the shell's relay does.
  const post = (text) => {
    const m = JSON.parse(text);
    record(m);
    const args = m.args || {};
    let answer;
    if (Object.prototype.hasOwnProperty.call(answers, m.cmd)) answer = settle(m.cmd, answers[m.cmd]);
    else if (builtin[m.cmd]) answer = Promise.resolve(builtin[m.cmd](args));
    else answer = Promise.resolve({ ok: false, v: `Command ${m.cmd} not found` });
    return answer.then((a) => "ostrel-reply:" + JSON.stringify(a));
  };
  window.addEventListener("ostrel:call", (e) => {
    e.preventDefault();
    const { id, message } = e.detail;
    post(message).then((reply) => window.dispatchEvent(new CustomEvent("ostrel:reply", { detail: { id, reply } })));
  });
}
