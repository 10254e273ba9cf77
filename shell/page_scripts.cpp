/*
 * Builds the relay script of the bridge world from one template. Each __NAME__ placeholder is
 * replaced by a JSON literal of the matching C++ constant or refusal text. The limit, reply mark,
 * event names and refusals the relay sends therefore match those that read_bridge_message and the
 * page module use.
 */
#include "shell/page_scripts.h"

#include "shell/call_message.h"
#include "shell/uri_checks.h"
#include "mirvane/json/writer.h"

namespace ostrel::shell {

namespace {

// message.length counts UTF-16 units, not bytes, so a text under LIMIT can still be refused by
// read_bridge_message's byte limit. A call whose id is neither a number nor a string has already
// been cancelled but is never answered.
constexpr const char* kRelay = R"JS((function () {
  if (location.protocol !== "app:") return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ostrel;
  if (!channel) return;
  var LIMIT = __LIMIT__, MARK = __MARK__;
  var answer = function (id, reply) {
    window.dispatchEvent(new CustomEvent(__REPLY__, { detail: { id: id, reply: reply } }));
  };
  var refuse = function (id, text) { answer(id, MARK + JSON.stringify({ ok: false, v: text })); };
  window.addEventListener(__CALL__, function (e) {
    e.preventDefault();
    // A copy made for this world: a value that cannot be copied reads as null and gets no answer.
    var d = e.detail;
    if (!d || (typeof d.id !== "number" && typeof d.id !== "string")) return;
    var id = d.id, message = d.message;
    if (typeof message !== "string") return refuse(id, __NOT_STRING__);
    if (message.length > LIMIT) return refuse(id, __TOO_LARGE__);
    // A lone surrogate has no UTF-8 form: the text would reach the bridge cut short there.
    if (/\p{Cs}/u.test(message)) return refuse(id, __NOT_TEXT__);
    channel.postMessage(message).then(function (reply) { answer(id, reply); },
                                      function (err) { refuse(id, String(err)); });
  });
  if (!__OPENER__) return;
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
    channel.postMessage(JSON.stringify({ cmd: "plugin:opener|open_url", args: { url: u.href } }));
  });
})();)JS";

// After each replacement the search resumes past the inserted text, so a replacement that itself
// holds `from` is not replaced again.
void replace(std::string& text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string bridge_relay_script(bool with_opener) {
  std::string script = kRelay;
  // The limit goes in as a plain number literal, e.g. 1048576.
  replace(script, "__LIMIT__", std::to_string(kMaxBridgeMessage));
  replace(script, "__MARK__", mirvane::json::json_string(kReplyMark));
  replace(script, "__REPLY__", mirvane::json::json_string(kReplyEvent));
  replace(script, "__CALL__", mirvane::json::json_string(kCallEvent));
  replace(script, "__NOT_STRING__", mirvane::json::json_string(not_a_string_refusal()));
  replace(script, "__TOO_LARGE__", mirvane::json::json_string(too_large_refusal()));
  replace(script, "__NOT_TEXT__", mirvane::json::json_string(not_text_refusal()));
  // __OPENER__ becomes a bare literal; with false, the script returns before it adds the click
  // handler.
  replace(script, "__OPENER__", with_opener ? "true" : "false");
  return script;
}

}  // namespace ostrel::shell
