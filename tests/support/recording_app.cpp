/*
 * Records the events and the answer a command sends to its app handle, in arrival order under one
 * mutex, and runs one command call end to end. call_command builds the Invoke with a resolver that
 * records the answer and hands it to dispatch_command. It then waits for the answer and for the
 * runtime to go idle, and splits the recording into the answer and the events before and after it.
 * Window requests go to the attached RecordingWindows.
 */
#include "tests/support/recording_app.h"

#include <atomic>
#include <memory>
#include <thread>

#include "mirvane/json/value.h"
#include "src/bridge/command.h"
#include "src/commands/command_table.h"
#include "src/bridge/runtime.h"

namespace ostrel::testing {

using bridge::json_string;

void RecordingApp::add(Received r) {
  {
    std::lock_guard lock(mu_);
    if (on_receive_) on_receive_(r);  // under the lock, so callers see the arrival order
    // wait_answer waits on this flag, which is set under the same lock that guards received_.
    if (r.kind == Received::Kind::Answer) answered_ = true;
    received_.push_back(std::move(r));
  }
  cv_.notify_all();
}

void RecordingApp::emit(std::string_view event, std::string payload_json) {
  add({Received::Kind::Event, std::string(event), false, std::move(payload_json)});
}

Result<bridge::WindowId, std::string> RecordingApp::open_window(const bridge::ExternalWindow& w) {
  return windows ? windows->open(w) : AppHandle::open_window(w);
}
std::optional<mirvane::auth::Secret> RecordingApp::window_address(bridge::WindowId id) {
  return windows ? windows->address(id) : AppHandle::window_address(id);
}
bridge::WindowState RecordingApp::window_state(bridge::WindowId id) {
  return windows ? windows->state(id) : AppHandle::window_state(id);
}
void RecordingApp::close_window(bridge::WindowId id) {
  if (windows) windows->close(id);
}

void RecordingApp::record_answer(bool ok, std::string json) { add({Received::Kind::Answer, "", ok, std::move(json)}); }

bool RecordingApp::wait_answer(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  // Returns the predicate's value, so an answer that arrived just at the timeout is still
  // reported.
  return cv_.wait_for(lock, timeout, [&] { return answered_; });
}

std::vector<Received> RecordingApp::received() const {
  std::lock_guard lock(mu_);
  return received_;
}

std::string CallResult::text() const {
  auto v = mirvane::json::parse_value_text(json);
  // A JSON string answer yields its decoded text; anything else, including unparsable text, is
  // returned as it stands.
  if (v && v->is_string()) return v->as_string();
  return json;
}

CallResult call_command(const std::string& name, const std::string& args_json, CallOptions options) {
  auto app = std::make_shared<RecordingApp>(options.on_receive);
  app->windows = options.windows ? options.windows : std::make_shared<RecordingWindows>();
  auto returned = std::make_shared<std::atomic<bool>>(false);
  auto inline_answer = std::make_shared<std::atomic<bool>>(false);
  const std::thread::id caller = std::this_thread::get_id();

  bridge::Invoke invoke;
  invoke.name = name;
  invoke.payload.is_bytes = options.bytes_payload;
  invoke.payload.data = args_json;
  invoke.app = app;
  invoke.resolver = bridge::Resolver([app, returned, inline_answer, caller](bool ok, std::string json) {
    // Marked inline only when the resolver runs on the calling thread before dispatch_command has
    // returned.
    if (!returned->load() && std::this_thread::get_id() == caller) inline_answer->store(true);
    app->record_answer(ok, std::move(json));
  });

  CallResult result;
  result.handled =
      commands::dispatch_command(std::move(invoke), std::make_shared<const bridge::LauncherContext>(options.context));
  returned->store(true);
  // An unhandled call gets the rejection the shell would send, so the wait below does not run into
  // the timeout.
  if (!result.handled) app->record_answer(false, json_string("Command " + name + " not found"));

  result.answered = app->wait_answer(options.timeout);
  // Also waits for runtime tasks, so events they emit after the answer land in result.after.
  bridge::wait_runtime_idle(options.timeout);
  result.answered_inline = inline_answer->load();

  bool seen_answer = false;
  // Events before the first answer go to events and later ones to after; if several answers
  // arrive, the last one's ok and json are kept.
  for (Received& r : app->received()) {
    if (r.kind == Received::Kind::Answer) {
      seen_answer = true;
      result.ok = r.ok;
      result.json = r.json;
    } else {
      (seen_answer ? result.after : result.events).push_back(std::move(r));
    }
  }
  return result;
}

std::string describe(const Received& r) {
  if (r.kind == Received::Kind::Event) {
    return "{\"event\":" + json_string(r.name) + ",\"payload\":" + r.json + "}";
  }
  return std::string(r.ok ? "{\"ok\":" : "{\"err\":") + r.json + "}";
}

}  // namespace ostrel::testing
