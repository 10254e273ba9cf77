// Waiting for the sign-in window's result: the watcher that reads the window's address until it
// carries the code (with the link's state) or, at the desktop redirect address, an error, and the
// command's wait for what the watcher stores. Both run on worker threads and share one
// AuthResultSlot; the window is reached only through SignInWindow, which the command layer adapts
// to the application shell.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "mirvane/auth/redirect.h"
#include "mirvane/auth/secret.h"
#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane::auth {

inline constexpr std::string_view AUTH_TIMEOUT_TEXT = "Authentication timeout";
inline constexpr std::string_view AUTH_WINDOW_CLOSED_TEXT = "Authentication window was closed";

// What the watcher and the command need of the window. Reading the address and the visibility
// may block until the window's thread answers; close() only asks and returns at once.
class SignInWindow {
 public:
  virtual ~SignInWindow() = default;
  // The window's current address, or nullopt when it cannot be read (the window is gone).
  virtual std::optional<Secret> address() = 0;
  // True while the window exists and is visible.
  virtual bool visible() = 0;
  // Asks the window to close; failures are ignored.
  virtual void close() = 0;
};

// The one result of a sign-in, written once by the watcher and read by the command. The lock is
// held only while a value is stored or copied.
class AuthResultSlot {
 public:
  // Stores the first result; later ones are dropped. False when the command has given up already.
  bool store(SignInResult result);
  std::optional<SignInResult> take_copy() const;
  // The command gives up: returns the result when one was stored (the command delivers it after
  // all); otherwise marks the slot so that no later result is stored and the watcher stops.
  std::optional<SignInResult> abandon();
  bool abandoned() const;

 private:
  mutable std::mutex mu_;
  std::optional<SignInResult> result_;
  bool abandoned_ = false;
};

struct WatchTiming {
  std::chrono::milliseconds poll{100};                    // between two passes of either loop
  std::chrono::nanoseconds limit = std::chrono::seconds(300);  // more than this: timeout
  // Monotonic clock and pause; real ones when empty.
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
};

// The watcher: each pass reads the address (a failed read skips to the visibility test); a
// result (read_sign_in_address) is stored and the window asked to close, which ends the watch.
// Otherwise an invisible or vanished window, or a command that gave up, ends it; else it pauses.
void watch_sign_in_window(SignInWindow& window, AuthResultSlot& slot, const Secret& expected_state,
                          const std::string& redirect_marker, const WatchTiming& timing = {});

// The command's wait, started right after the watcher: each pass takes the slot's result; past
// the limit it asks the window to close and fails with AUTH_TIMEOUT_TEXT; when the window is no
// longer visible it fails with AUTH_WINDOW_CLOSED_TEXT. Before giving up either way it looks at
// the slot once more, so a result stored just before the window vanished is still delivered.
// A stored error result fails with its text. Every failure is an Authentication error; on
// failure the slot is abandoned.
ostrel::Result<Secret, MirvaneError> await_sign_in_result(SignInWindow& window, AuthResultSlot& slot,
                                                          const WatchTiming& timing = {});

}  // namespace mirvane::auth
