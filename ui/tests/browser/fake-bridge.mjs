// Runs inside the page before its own scripts (page.addInitScript): stands in for the shell's
// bridge, window.webkit.messageHandlers.ostrel. Like the shell, its postMessage({ cmd, args })
// resolves with "ostrel-reply:" + {"ok": boolean, "v": value}. Every call is recorded in
// window.__bridgeCalls. `answers` maps a command name to its value, or to { reject: value } for a
// refusal; other commands are refused the way the shell refuses an unknown command.
export function installFakeBridge(answers) {
  const calls = [];
  window.__bridgeCalls = calls;
  const reply = (ok, v) => Promise.resolve("ostrel-reply:" + JSON.stringify({ ok, v }));
  const ostrel = {
    postMessage(message) {
      calls.push(JSON.parse(JSON.stringify(message)));
      const cmd = message && message.cmd;
      if (!Object.prototype.hasOwnProperty.call(answers, cmd)) return reply(false, `Command ${cmd} not found`);
      const answer = answers[cmd];
      if (answer && typeof answer === "object" && "reject" in answer) return reply(false, answer.reject);
      return reply(true, answer);
    },
  };
  Object.defineProperty(window, "webkit", { value: { messageHandlers: { ostrel } }, configurable: true });
}
