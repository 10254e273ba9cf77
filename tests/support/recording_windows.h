// RecordingWindows: a headless stand-in for the shell's windows (AppHandle::open_window and the
// rest). It records every window request in order and lets a test script what a window does:
// navigate to an address, be closed by the player, be hidden, refuse to open. By default an
// opened window behaves like a browser without scripts: it fetches its address over HTTP,
// follows redirects and shows the address where it lands; it does so only for loopback
// addresses (127.0.0.1, localhost), so no test reaches the internet.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "src/bridge/app_handle.h"

namespace ostrel::testing {

class RecordingWindows {
 public:
  // What a window does once it is open (runs on the opening thread; start background work with
  // in_background).
  using Script = std::function<void(RecordingWindows&, bridge::WindowId, const bridge::ExternalWindow&)>;
  // Loads the address over HTTP in the background, following redirects, then shows where it
  // landed. Addresses that are not on loopback stay as they are.
  static Script follow_loopback_redirects();
  // Stays on its first address until closed.
  static Script stay();

  explicit RecordingWindows(Script on_open = follow_loopback_redirects());
  // Waits for the background work to end.
  ~RecordingWindows();
  RecordingWindows(const RecordingWindows&) = delete;
  RecordingWindows& operator=(const RecordingWindows&) = delete;

  // One request, in order: "open {label}", "address", "state", "close"; with its window.
  struct Call {
    std::string op;
    bridge::WindowId id = 0;
  };

  // The AppHandle operations.
  Result<bridge::WindowId, std::string> open(const bridge::ExternalWindow& window);
  std::optional<mirvane::auth::Secret> address(bridge::WindowId id);
  bridge::WindowState state(bridge::WindowId id);
  void close(bridge::WindowId id);

  // What the player or the page does.
  void navigate(bridge::WindowId id, std::string address);
  void close_by_player(bridge::WindowId id);
  void hide(bridge::WindowId id);
  // The next open fails with `error`.
  void refuse_next_open(std::string error);
  void in_background(std::function<void()> task);

  std::vector<Call> calls() const;
  // The requests of every window opened, in order.
  std::vector<bridge::ExternalWindow> opened() const;
  // The address a window shows (also after it closed), for checks.
  std::optional<std::string> last_address(bridge::WindowId id) const;

 private:
  struct Window {
    bridge::ExternalWindow request;
    std::string address;
    bridge::WindowState state = bridge::WindowState::Visible;
  };
  void record(std::string op, bridge::WindowId id);

  Script on_open_;
  mutable std::mutex mu_;
  std::map<bridge::WindowId, Window> windows_;
  bridge::WindowId next_id_ = 1;
  std::optional<std::string> refusal_;
  std::vector<Call> calls_;
  std::vector<std::thread> background_;
};

}  // namespace ostrel::testing
