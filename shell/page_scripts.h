// Scripts the shell puts into the application's pages, and the names they share with the page's
// client module (ui/src/lib/ipc.ts).
//
// The bridge's message channel lives in a script world of its own (kBridgeWorld), so the page's
// scripts cannot post to it at all: WebKit would convert whatever value they posted, and a large
// one (a 10 MB typed array) takes minutes and gigabytes. The page asks the relay script of that
// world instead, with the DOM event kCallEvent {detail: {id, message}} dispatched cancelable on
// window (`id` a number or a string, unique among the page's calls); the relay cancels it (so the
// page knows the bridge took the call), forwards `message` only when it is well-formed text (a
// string without a lone surrogate) no longer than the limit, and answers with kReplyEvent
// {detail: {id, reply}}, `reply` being kReplyMark followed by {"ok": bool, "v": value}.
#pragma once

#include <string>

namespace ostrel::shell {

// The name of the bridge's message channel (window.webkit.messageHandlers.<name> in kBridgeWorld).
inline constexpr const char* kBridgeChannel = "ostrel";

// The script world that holds the channel and the relay.
inline constexpr const char* kBridgeWorld = "ostrel-bridge";

// Every reply to the page is this text followed by the JSON object {"ok": bool, "v": value}:
// `v` is the answer, or the rejection value when ok is false.
inline constexpr const char* kReplyMark = "ostrel-reply:";

// The DOM events on `window` of a call, its reply, and a pushed event.
inline constexpr const char* kCallEvent = "ostrel:call";
inline constexpr const char* kReplyEvent = "ostrel:reply";
inline constexpr const char* kPageEventName = "ostrel:event";

// The relay of kBridgeWorld (top frame, document start, application pages only). With
// `with_opener`, it also turns a primary click on a link that opens a new window (target "_blank",
// or Ctrl / Shift held) to another origin with http, https, mailto or tel into
// "plugin:opener|open_url" instead of a navigation of the web view.
std::string bridge_relay_script(bool with_opener);

}  // namespace ostrel::shell
