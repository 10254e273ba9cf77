// The one way by which work from any thread (command answers, pushed events) reaches the main
// loop. Items run on the main thread in the order they were pushed, so the events one thread
// sends arrive in the order it sent them.
//
// Events have a lane of their own: a drain runs at most kEventSlice of them, then the other
// items. What is left of a long run of events (a chatty game) is drained in the background, one
// slice at a time, when the main loop has nothing more urgent to do (WebKit's own messages, the
// page's calls, drawing), and an answer never waits behind such a run.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>

namespace ostrel::shell {

class MainQueue {
 public:
  using Item = std::function<void()>;
  static constexpr std::size_t kEventSlice = 1000;

  // `wake` asks the main loop to call drain() soon; it is called at most once per batch.
  // `wake_background` asks it to call drain_background() once it is idle (`wake` when not given).
  explicit MainQueue(std::function<void()> wake, std::function<void()> wake_background = {})
      : wake_(std::move(wake)), wake_background_(wake_background ? std::move(wake_background) : wake_) {}

  void push(Item item) { add(items_, std::move(item)); }
  void push_event(Item item) { add(events_, std::move(item)); }

  // Runs the first kEventSlice queued events, then every other queued item, each in order (main
  // thread only). Items pushed while draining start a new batch; events left over are drained in
  // the background.
  void drain() { run(false); }
  void drain_background() { run(true); }

 private:
  void add(std::deque<Item>& lane, Item item) {
    bool need_wake = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      lane.push_back(std::move(item));
      // Events behind a run that is being drained in the background wait for it.
      bool covered = scheduled_ || (&lane == &events_ && background_);
      if (!covered) scheduled_ = need_wake = true;
    }
    if (need_wake) wake_();
  }

  void run(bool background) {
    std::deque<Item> batch;
    std::deque<Item> events;
    bool need_background = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      batch.swap(items_);
      if (events_.size() <= kEventSlice) {
        events.swap(events_);
      } else {
        auto end = events_.begin() + static_cast<std::ptrdiff_t>(kEventSlice);
        std::move(events_.begin(), end, std::back_inserter(events));
        events_.erase(events_.begin(), end);
      }
      (background ? background_ : scheduled_) = false;
      if (!events_.empty() && !background_) background_ = need_background = true;
    }
    if (need_background) wake_background_();
    for (auto& item : events) item();
    for (auto& item : batch) item();
  }

  std::function<void()> wake_;
  std::function<void()> wake_background_;
  std::mutex mu_;
  std::deque<Item> items_;
  std::deque<Item> events_;
  bool scheduled_ = false;   // a drain() is due
  bool background_ = false;  // a drain_background() is due
};

}  // namespace ostrel::shell
