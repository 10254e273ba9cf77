// Headless stand-ins for the application shell: an AppHandle that records what it is sent, and a
// helper that calls a command through the launcher's command handler (commands::dispatch_command)
// and waits for its answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/bridge/app_handle.h"
#include "src/bridge/launcher_context.h"
#include "tests/support/recording_windows.h"

namespace ostrel::testing {

// One thing the front end would have received, in arrival order.
struct Received {
  enum class Kind { Event, Answer } kind;
  std::string name;  // event name; empty for the answer
  bool ok = false;   // answer only
  std::string json;  // event payload or answer value, as JSON text
};

class RecordingApp : public bridge::AppHandle {
 public:
  // `on_receive`, when given, sees every event and the answer as they arrive, in order.
  explicit RecordingApp(std::function<void(const Received&)> on_receive = nullptr) : on_receive_(std::move(on_receive)) {}

  void emit(std::string_view event, std::string payload_json) override;
  // Window requests go to `windows` (RecordingWindows); without, the AppHandle defaults answer.
  std::shared_ptr<RecordingWindows> windows;
  Result<bridge::WindowId, std::string> open_window(const bridge::ExternalWindow& w) override;
  std::optional<mirvane::auth::Secret> window_address(bridge::WindowId id) override;
  bridge::WindowState window_state(bridge::WindowId id) override;
  void close_window(bridge::WindowId id) override;
  void record_answer(bool ok, std::string json);

  // Waits until the answer has been recorded; false on timeout.
  bool wait_answer(std::chrono::milliseconds timeout);
  std::vector<Received> received() const;

 private:
  void add(Received r);

  std::function<void(const Received&)> on_receive_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Received> received_;
  bool answered_ = false;
};

struct CallResult {
  bool handled = false;  // the command handler took the call
  bool answered = false;
  bool ok = false;
  std::string json;                   // the answer as JSON text (a rejection text is a JSON string)
  std::vector<Received> events;       // "logs" etc., in arrival order, up to the answer
  std::vector<Received> after;        // events that arrived after the answer
  bool answered_inline = false;  // answered on the calling thread before dispatch_command returned

  // The answer value decoded as a string (for rejection texts and string results).
  std::string text() const;
};

struct CallOptions {
  bool bytes_payload = false;
  // What the call carries: by default the published hosts and the usual sign-in timing.
  bridge::LauncherContext context = bridge::LauncherContext::defaults();
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
  // Called for every event and for the answer as they arrive (from the emitting thread).
  std::function<void(const Received&)> on_receive;
  // The windows the command may open; none: a fresh RecordingWindows that follows loopback
  // redirects.
  std::shared_ptr<RecordingWindows> windows;
};

// Calls `name` with the JSON arguments `args_json`, waits for the answer and for the runtime's
// tasks to finish. An unknown name is answered like the shell does: "Command {name} not found".
CallResult call_command(const std::string& name, const std::string& args_json, CallOptions options = {});

// A line of the harness output: {"event":NAME,"payload":VALUE}, {"ok":VALUE} or {"err":VALUE}.
std::string describe(const Received& r);

}  // namespace ostrel::testing
