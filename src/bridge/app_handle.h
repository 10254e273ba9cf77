// The launcher's view of the application shell. Command bodies reach windows and the
// web view only through this interface, so every body runs headless with a recording fake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/auth/secret.h"
#include "platform/result.h"

namespace ostrel::bridge {

// A second top-level window that shows an outside web page (the Microsoft sign-in page). Such a
// window never gets the command bridge, never serves or reaches app:// pages, and keeps no web
// data between runs (an ephemeral data store: no cookies, storage or cache on disk).
struct ExternalWindow {
  std::string label;              // "microsoft-auth": unique among the open windows
  mirvane::auth::Secret address;  // loaded at once; never logged or shown outside the window
  std::string title;              // "Microsoft Authentication"
  int width = 600;                // inner size in logical pixels
  int height = 800;
  bool centered = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = false;
  bool always_on_top = false;
  // Everything else as the shell's defaults: decorated, visible and focused when opened.
};

// One opened window, for as long as the process lives: an id is never given to another window,
// also when its label is used again after it closed.
using WindowId = std::uint64_t;

enum class WindowState {
  Visible,  // open and shown
  Hidden,   // open but not shown
  Gone,     // closed (by the player or by close_window) or never opened
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Pushes an event to every web view of the application. `payload_json` is one JSON value.
  // Callable from any thread; events from one thread arrive in the order they were sent.
  // Delivery failures are ignored.
  virtual void emit(std::string_view event, std::string payload_json) = 0;

  // Windows. Called from worker threads (command bodies and their tasks), never from the main
  // loop; the shell carries each request out on its main loop. open_window, window_address and
  // window_state block the caller until the main loop has answered; close_window only posts its
  // request and returns at once. None of them logs the address.

  // Creates the window and starts loading its address; returns once the window exists (not when
  // the page has loaded). Fails with the shell's text, e.g. when a window with that label is
  // open already ("a window with label `microsoft-auth` already exists").
  virtual Result<WindowId, std::string> open_window(const ExternalWindow& window) {
    return fail(std::string("this application opens no windows"));
  }
  // The address the window's web view shows now (after redirects), or nullopt when the window or
  // its web view is gone.
  virtual std::optional<mirvane::auth::Secret> window_address(WindowId id) { return std::nullopt; }
  virtual WindowState window_state(WindowId id) { return WindowState::Gone; }
  // Asks the window to close (as if its close button was used, without a prompt); an unknown or
  // closed window is ignored.
  virtual void close_window(WindowId id) {}
};

}  // namespace ostrel::bridge
