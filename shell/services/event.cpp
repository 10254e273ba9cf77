// plugin:event: the page's listeners (listen, unlisten), its own events (emit, emit_to) and the
// delivery of every event, pushed or emitted, to the listening pages.
#include <cmath>

#include "mirvane/json/json.h"
#include "shell/json_text.h"
#include "shell/page_scripts.h"
#include "shell/services/services.h"

namespace ostrel::shell::services {

void deliver_event(Shell& shell, const std::string& event, const std::string& payload,
                   const std::optional<std::string>& only_label) {
  for (auto& v : shell.views) {
    if (only_label && v->label != *only_label) continue;
    std::string script;
    for (const auto& l : v->listeners) {
      if (l.event != event) continue;
      script += std::string("window.dispatchEvent(new CustomEvent(") + json_quote(kPageEventName) +
                ",{detail:{handler:" + std::to_string(l.handler) + ",event:" + json_quote(event) +
                ",id:" + std::to_string(l.id) + ",payload:" + (payload.empty() ? "null" : payload) +
                "}}));\n";
    }
    if (script.empty()) continue;
    webkit_web_view_evaluate_javascript(v->web, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

namespace {

void listen(Shell& shell, View& view, const std::string& event, const Args& args, Resolver& r) {
  auto handler = arg_number(args, "handler");
  // Any finite number the page's callback table can hold (a larger one would not fit a long).
  if (!handler || !std::isfinite(*handler) || std::fabs(*handler) > 9.0e15) {
    r.reject(json_quote("invalid args `handler` for command `listen`: expected a number"));
    return;
  }
  long id = shell.next_event_id++;
  view.listeners.push_back(Listener{event, id, static_cast<long>(*handler)});
  r.resolve(std::to_string(id));
}

void unlisten(View& view, const std::string& event, const Args& args, Resolver& r) {
  if (auto id = arg_number(args, "eventId"); id && std::fabs(*id) <= 9.0e15) {
    std::erase_if(view.listeners, [&](const Listener& l) {
      return l.id == static_cast<long>(*id) && l.event == event;
    });
  }
  r.resolve("null");
}

// The label an emit_to call is limited to: target {kind: "Any"} reaches everyone; a label string
// or {kind, label} reaches one.
std::optional<std::string> emit_target(const Args& args) {
  if (auto label = arg_string(args, "target")) return label;
  const Args* target = args.find("target");
  if (!target) return std::nullopt;
  auto kind = arg_string(*target, "kind");
  if (kind && *kind != "Any") return arg_string(*target, "label").value_or("");
  return std::nullopt;
}

}  // namespace

void event_service(Shell& shell, View& view, const std::string& cmd, const Args& args, Resolver& r) {
  auto event = arg_string(args, "event");
  if (!event || !valid_event_name(*event)) {
    r.reject(json_quote(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
    return;
  }
  if (cmd == "listen") return listen(shell, view, *event, args, r);
  if (cmd == "unlisten") return unlisten(view, *event, args, r);

  const Args* payload = args.find("payload");
  std::string payload_json = payload ? mirvane::json::write_json(*payload) : "null";
  std::optional<std::string> only = cmd == "emit_to" ? emit_target(args) : std::nullopt;
  // Through the queue, so the page's own events keep their place among pushed ones.
  shell.queue->push([&shell, name = *event, payload_json, only] {
    deliver_event(shell, name, payload_json, only);
  });
  r.resolve("null");
}

}  // namespace ostrel::shell::services
