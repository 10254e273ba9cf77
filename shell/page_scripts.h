// Scripts the shell puts into the application's pages.
#pragma once

namespace ostrel::shell {

// The name of the bridge's message channel (window.webkit.messageHandlers.<name>).
inline constexpr const char* kBridgeChannel = "ostrel";

// Every reply to the page is this text followed by the JSON object {"ok": bool, "v": value}:
// `v` is the answer, or the rejection value when ok is false (ui/src/lib/ipc.ts reads it).
inline constexpr const char* kReplyMark = "ostrel-reply:";

// The DOM event on `window` that carries pushed events to the page's client module.
inline constexpr const char* kPageEventName = "ostrel:event";

// The opener's page script: a primary click on a link that opens a new window (target "_blank",
// or Ctrl / Shift held) to another origin with http, https, mailto or tel goes to the system's
// handler through "plugin:opener|open_url" instead of the web view. Runs on application pages only.
inline constexpr const char* kOpenerPageScript = R"JS((function () {
  if (location.protocol !== "app:") return;
  var bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ostrel;
  if (!bridge) return;
  document.addEventListener("click", function (e) {
    if (e.defaultPrevented || e.button !== 0) return;
    var a = e.target && e.target.closest ? e.target.closest("a") : null;
    if (!a || !a.href) return;
    if (!(a.target === "_blank" || e.ctrlKey || e.shiftKey)) return;
    var u;
    try { u = new URL(a.href, location.href); } catch (_) { return; }
    if (u.origin === location.origin) return;
    if (["http:", "https:", "mailto:", "tel:"].indexOf(u.protocol) < 0) return;
    e.preventDefault();
    bridge.postMessage({ cmd: "plugin:opener|open_url", args: { url: u.href } });
  });
})();)JS";

}  // namespace ostrel::shell
