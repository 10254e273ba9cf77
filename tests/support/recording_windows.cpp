/*
 * A fake window table keyed by id, with every change made under one mutex. open records the call,
 * applies a pending refusal or the label check, stores the window as Visible, and then runs the
 * open script outside the lock. Scripts and tests move windows with navigate, close_by_player and
 * hide. Background tasks run on threads that the destructor joins, so a task may keep a reference
 * to the object.
 */
#include "tests/support/recording_windows.h"

#include "mirvane/auth/url_reader.h"
#include "mirvane/net/http.h"

namespace ostrel::testing {

using bridge::WindowId;
using bridge::WindowState;

RecordingWindows::Script RecordingWindows::follow_loopback_redirects() {
  return [](RecordingWindows& windows, WindowId id, const bridge::ExternalWindow& request) {
    auto url = mirvane::auth::parse_url(request.address.reveal());
    // A non-loopback host, or an address that does not parse, leaves the window on its first
    // address.
    if (!url || (url->host != "127.0.0.1" && url->host != "localhost")) return;
    // The address is copied into the task because the request reference does not outlive open.
    windows.in_background([&windows, id, address = request.address] {
      mirvane::net::Request get;
      get.url = address.reveal();
      auto landed = mirvane::net::send(get);
      if (landed) windows.navigate(id, landed->url);
    });
  };
}

RecordingWindows::Script RecordingWindows::stay() {
  return [](RecordingWindows&, WindowId, const bridge::ExternalWindow&) {};
}

RecordingWindows::RecordingWindows(Script on_open) : on_open_(std::move(on_open)) {}

// The threads are taken out under the lock but joined outside it, because a task calling navigate
// needs the lock to finish.
RecordingWindows::~RecordingWindows() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mu_);
    threads.swap(background_);
  }
  for (auto& t : threads) t.join();
}

// Callers already hold mu_; record takes no lock itself.
void RecordingWindows::record(std::string op, WindowId id) { calls_.push_back({std::move(op), id}); }

Result<WindowId, std::string> RecordingWindows::open(const bridge::ExternalWindow& window) {
  WindowId id = 0;
  {
    std::lock_guard lock(mu_);
    // Recorded with id 0 first, so refused and duplicate opens still appear in calls(); a
    // successful open fills in its id below.
    record("open " + window.label, 0);
    // A refusal is used up by the next open only.
    if (refusal_) {
      std::string error = std::move(*refusal_);
      refusal_.reset();
      return fail(std::move(error));
    }
    for (const auto& [other, w] : windows_) {
      // Labels clash only with windows that are not yet Gone, so a closed window's label can be
      // opened again.
      if (w.request.label == window.label && w.state != WindowState::Gone) {
        return fail("a window with label `" + window.label + "` already exists");
      }
    }
    // Ids start at 1 and rise with each successful open.
    id = next_id_++;
    calls_.back().id = id;
    windows_[id] = Window{window, window.address.reveal(), WindowState::Visible};
  }
  // Run after unlocking, since scripts call navigate and in_background, which take the lock.
  if (on_open_) on_open_(*this, id, window);
  return id;
}

std::optional<mirvane::auth::Secret> RecordingWindows::address(WindowId id) {
  std::lock_guard lock(mu_);
  record("address", id);
  auto it = windows_.find(id);
  // A Gone window reports no address, although its entry keeps the address for last_address.
  if (it == windows_.end() || it->second.state == WindowState::Gone) return std::nullopt;
  return mirvane::auth::Secret(it->second.address);
}

WindowState RecordingWindows::state(WindowId id) {
  std::lock_guard lock(mu_);
  record("state", id);
  auto it = windows_.find(id);
  return it == windows_.end() ? WindowState::Gone : it->second.state;
}

void RecordingWindows::close(WindowId id) {
  std::lock_guard lock(mu_);
  record("close", id);
  auto it = windows_.find(id);
  if (it != windows_.end()) it->second.state = WindowState::Gone;
}

void RecordingWindows::navigate(WindowId id, std::string address) {
  std::lock_guard lock(mu_);
  auto it = windows_.find(id);
  if (it != windows_.end() && it->second.state != WindowState::Gone) it->second.address = std::move(address);
}

void RecordingWindows::close_by_player(WindowId id) {
  std::lock_guard lock(mu_);
  auto it = windows_.find(id);
  // Same effect as close, but not recorded among the calls.
  if (it != windows_.end()) it->second.state = WindowState::Gone;
}

void RecordingWindows::hide(WindowId id) {
  std::lock_guard lock(mu_);
  auto it = windows_.find(id);
  if (it != windows_.end() && it->second.state != WindowState::Gone) it->second.state = WindowState::Hidden;
}

void RecordingWindows::refuse_next_open(std::string error) {
  std::lock_guard lock(mu_);
  refusal_ = std::move(error);
}

void RecordingWindows::in_background(std::function<void()> task) {
  std::lock_guard lock(mu_);
  background_.emplace_back(std::move(task));
}

std::vector<RecordingWindows::Call> RecordingWindows::calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

std::vector<bridge::ExternalWindow> RecordingWindows::opened() const {
  std::lock_guard lock(mu_);
  std::vector<bridge::ExternalWindow> out;
  // Iterating the map by id follows open order; closed windows stay in the list, and refused opens
  // never appear.
  for (const auto& [id, w] : windows_) out.push_back(w.request);
  return out;
}

std::optional<std::string> RecordingWindows::last_address(WindowId id) const {
  std::lock_guard lock(mu_);
  auto it = windows_.find(id);
  if (it == windows_.end()) return std::nullopt;
  return it->second.address;
}

}  // namespace ostrel::testing
