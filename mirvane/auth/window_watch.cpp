/*
 * The slot is a mutex-guarded cell written at most once: the watcher stores a result, the waiting
 * command copies it, and abandon marks it so the two threads agree on who gave up first. Both
 * loops poll with the same timing, whose clock and sleep can be replaced so tests run without real
 * waiting.
 */
#include "mirvane/auth/window_watch.h"

#include <thread>

namespace mirvane::auth {

bool AuthResultSlot::store(SignInResult result) {
  std::lock_guard lock(mu_);
  // Refuses after abandon or after a first result, so the first stored result is the only one.
  if (abandoned_ || result_) return false;
  result_ = std::move(result);
  return true;
}

std::optional<SignInResult> AuthResultSlot::take_copy() const {
  std::lock_guard lock(mu_);
  return result_;
}

std::optional<SignInResult> AuthResultSlot::abandon() {
  std::lock_guard lock(mu_);
  // A result that arrived before the command gave up is returned instead of marking the slot, so
  // it is not lost.
  if (result_) return result_;
  abandoned_ = true;
  return std::nullopt;
}

bool AuthResultSlot::abandoned() const {
  std::lock_guard lock(mu_);
  return abandoned_;
}

namespace {

std::chrono::steady_clock::time_point now_of(const WatchTiming& t) {
  return t.now ? t.now() : std::chrono::steady_clock::now();
}

void pause(const WatchTiming& t) {
  if (t.sleep) {
    t.sleep(t.poll);
  } else {
    std::this_thread::sleep_for(t.poll);
  }
}

ostrel::Result<Secret, MirvaneError> deliver(const SignInResult& r) {
  if (r.ok) return r.code;
  return ostrel::fail(MirvaneError::authentication(r.error));
}

}  // namespace

void watch_sign_in_window(SignInWindow& window, AuthResultSlot& slot, const Secret& expected_state,
                          const std::string& redirect_marker, const WatchTiming& timing) {
  while (true) {
    if (auto address = window.address()) {
      if (auto result = read_sign_in_address(address->reveal(), expected_state, redirect_marker)) {
        // The window is asked to close whether or not the slot took the result.
        slot.store(std::move(*result));
        window.close();
        return;
      }
    }
    // Tested after the address was read, so the last address of a window that is just vanishing
    // still counts.
    if (slot.abandoned() || !window.visible()) return;
    pause(timing);
  }
}

ostrel::Result<Secret, MirvaneError> await_sign_in_result(SignInWindow& window, AuthResultSlot& slot,
                                                          const WatchTiming& timing) {
  const auto started = now_of(timing);
  // Abandoning the slot first lets a result stored at the last moment win over the timeout or
  // closed-window text.
  auto give_up = [&](std::string_view text) -> ostrel::Result<Secret, MirvaneError> {
    if (auto r = slot.abandon()) return deliver(*r);
    return ostrel::fail(MirvaneError::authentication(std::string(text)));
  };
  while (true) {
    if (auto r = slot.take_copy()) return deliver(*r);
    // Strictly greater: with the default limit of 300 seconds and a poll of 100 ms, the wait ends
    // on the first pass more than 300 seconds after it started.
    if (now_of(timing) - started > timing.limit) {
      window.close();
      return give_up(AUTH_TIMEOUT_TEXT);
    }
    // Tested after the slot and the limit, so a result already stored is delivered before a closed
    // window is reported.
    if (!window.visible()) return give_up(AUTH_WINDOW_CLOSED_TEXT);
    pause(timing);
  }
}

}  // namespace mirvane::auth
