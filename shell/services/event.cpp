// plugin:event: the page's listeners (listen, unlisten), its own events (emit, emit_to) and the
// delivery of every event, pushed or emitted, to the listening pages.
//
// Events reach a page in batches: each view keeps the events owed to its page in order (its
// outbox) and hands them over as one call per batch of a fixed function, which reads the batch, a
// JSON text given as its argument, and dispatches the events one after another. At most one batch
// per view is on its way; the next one leaves when the page has run it. So a burst of events costs
// the page a few calls instead of one script per event, and no script of its own: the web process
// keeps the code of the scripts it ran for a while, and a batch's text with it. An answer to one
// of the page's calls follows the events sent before it (after_events), unless more than a batch
// of them waits: then it reaches the page between two batches.
#include <cmath>
#include <memory>

#include "mirvane/json/json.h"
#include "platform/system_info.h"
#include "platform/utf8.h"
#include "shell/gobject_ptr.h"
#include "mirvane/json/writer.h"
#include "shell/uri_checks.h"
#include "src/bridge/command.h"
#include "shell/page_scripts.h"
#include "shell/services/services.h"

namespace ostrel::shell::services {

namespace {

// A batch ends before it would pass either limit (an event larger than the byte limit goes alone).
constexpr std::size_t kBatchEvents = 1000;
constexpr std::size_t kBatchBytes = 256 * 1024;

// Once the pages have run this many events since the last time, the memory their texts took on
// their way (taken by other threads, freed by the main thread) goes back to the system as soon as
// no batch has been run for kTrimQuietMs, instead of staying with the process.
constexpr unsigned long long kTrimAfterEvents = 10000;
constexpr guint kTrimQuietMs = 500;

gboolean trim_when_quiet(gpointer data) {
  Shell::EventTrim& trim = static_cast<Shell*>(data)->event_trim;
  if (trim.run != trim.at_look) {
    trim.at_look = trim.run;
    return G_SOURCE_CONTINUE;
  }
  trim.armed = false;
  trim.at_last = trim.run;
  ostrel::return_free_memory();
  return G_SOURCE_REMOVE;
}

// Main thread only.
void count_run_events(Shell& shell, std::size_t count) {
  Shell::EventTrim& trim = shell.event_trim;
  trim.run += count;
  if (trim.armed || trim.run - trim.at_last < kTrimAfterEvents) return;
  trim.armed = true;
  trim.at_look = trim.run;
  g_timeout_add(kTrimQuietMs, trim_when_quiet, &shell);
}

void send_batch(View& view);

// The batch `page` of the view `id` has run (or failed); the next one may leave.
struct BatchDone {
  Shell* shell;
  bridge::WindowId id;
  unsigned long page;
  std::size_t count;  // events in the batch
};

void on_batch_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BatchDone> done(static_cast<BatchDone*>(data));
  GError* raw_error = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
  GErrorPtr error(raw_error);
  View* view = done->shell->find_view(done->id);
  // A batch of an earlier page frees nothing: that page's outbox is gone with it.
  if (!view || view->page != done->page) return;
  view->batch_in_flight = false;
  count_run_events(*done->shell, done->count);
  send_batch(*view);
}

void send_batch(View& view) {
  if (view.batch_in_flight || view.outbox.empty() || !view.web) return;
  std::string batch = "[";
  std::size_t count = 0;
  while (!view.outbox.empty() && count < kBatchEvents) {
    const std::string& next = view.outbox.front();
    if (count > 0 && batch.size() + next.size() > kBatchBytes) break;
    if (count > 0) batch += ',';
    batch += next;
    view.outbox.pop_front();
    ++count;
  }
  batch += ']';
  static const std::string body = std::string("var a=JSON.parse(batch);for(var i=0;i<a.length;i++)") +
                                  "window.dispatchEvent(new CustomEvent(" +
                                  mirvane::json::json_string(kPageEventName) + ",{detail:a[i]}));";
  // A GVariant string is UTF-8; the payloads are, but a stray byte costs a character, not the batch.
  if (!is_valid_utf8(batch)) batch = utf8_lossy(batch);
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert_value(&args, "batch", g_variant_new_string(batch.c_str()));
  GVariantPtr arguments(g_variant_ref_sink(g_variant_dict_end(&args)));
  view.batch_in_flight = true;
  view.handed += count;
  webkit_web_view_call_async_javascript_function(view.web, body.c_str(), static_cast<gssize>(body.size()),
                                                 arguments.get(), nullptr, nullptr, nullptr, on_batch_done,
                                                 new BatchDone{view.shell, view.id, view.page, count});
  // The answers that waited for these events follow them to the page.
  while (!view.held_answers.empty() && view.held_answers.front().first <= view.handed) {
    auto answer = std::move(view.held_answers.front().second);
    view.held_answers.pop_front();
    answer();
  }
}

}  // namespace

void deliver_event(Shell& shell, const std::string& event, const std::string& payload,
                   const std::optional<std::string>& only_label) {
  for (auto& v : shell.views) {
    if (only_label && v->label != *only_label) continue;
    for (const auto& l : v->listeners) {
      if (l.event != event) continue;
      v->outbox.push_back("{\"handler\":" + std::to_string(l.handler) + ",\"event\":" +
                          mirvane::json::json_string(event) + ",\"id\":" + std::to_string(l.id) +
                          ",\"payload\":" + (payload.empty() ? "null" : payload) + "}");
    }
    send_batch(*v);
  }
}

void after_events(View& view, std::function<void()> answer) {
  if (view.outbox.empty() || view.outbox.size() > kBatchEvents) return answer();
  view.held_answers.emplace_back(view.handed + view.outbox.size(), std::move(answer));
}

void new_page(View& view) {
  view.listeners.clear();
  view.outbox.clear();
  view.batch_in_flight = false;
  ++view.page;
  // Answers for the page that has gone are not held for its dropped events.
  auto held = std::move(view.held_answers);
  view.held_answers.clear();
  for (auto& [count, answer] : held) answer();
}

namespace {

void listen(Shell& shell, View& view, const std::string& event, const Args& args, Resolver& r) {
  auto handler = arg_number(args, "handler");
  // Any finite number the page's callback table can hold (a larger one would not fit a long).
  if (!handler || !std::isfinite(*handler) || std::fabs(*handler) > 9.0e15) {
    r.reject(mirvane::json::json_string("invalid args `handler` for command `listen`: expected a number"));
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
    r.reject(mirvane::json::json_string(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
    return;
  }
  if (cmd == "listen") return listen(shell, view, *event, args, r);
  if (cmd == "unlisten") return unlisten(view, *event, args, r);

  const Args* payload = args.find("payload");
  std::string payload_json = payload ? mirvane::json::write_json(*payload) : "null";
  std::optional<std::string> only = cmd == "emit_to" ? emit_target(args) : std::nullopt;
  // Through the queue's event lane, so the page's own events keep their place among pushed ones.
  shell.queue->push_event([&shell, name = *event, payload_json, only] {
    deliver_event(shell, name, payload_json, only);
  });
  r.resolve("null");
}

}  // namespace ostrel::shell::services
