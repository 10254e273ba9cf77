// The one way by which work from any thread (command answers, pushed events) reaches the main
// loop. It has two lanes, items (push) and events (push_event), and each lane runs in the order it
// was pushed, whatever the threads: so the items one thread pushes run in the order it pushed them,
// and so do its events.
//
// Between the two lanes there is no order. A drain takes every waiting item and the oldest
// kEventSlice waiting events, and runs those events first: an item runs after events pushed after
// it when one drain takes both, and before events pushed before it that wait beyond that slice.
// What is left of a long run of events (a chatty game) goes one slice per drain: in
// drain_background(), which the queue asks for and the shell runs at idle priority, behind
// WebKit's own messages, the page's calls and drawing, or in a drain() that an item's push brings
// on sooner. So an item (an answer) never waits for the whole run: only for the drain being run when
// it is pushed, if any, and for the slice its own drain runs before it.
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

  // `wake` asks the main loop to call drain() soon; a push calls it only when no drain() is due yet
  // (an event's push, only when no drain_background() is due either), so never twice for one drain.
  // `wake_background` asks it to call drain_background() once it is idle (`wake` when not given).
  explicit MainQueue(std::function<void()> wake, std::function<void()> wake_background = {})
      : wake_(std::move(wake)), wake_background_(wake_background ? std::move(wake_background) : wake_) {}

  void push(Item item) { add(items_, std::move(item)); }
  void push_event(Item item) { add(events_, std::move(item)); }

  // Runs the oldest kEventSlice waiting events, then every waiting item, each lane in its order
  // (main thread only, one drain at a time). What is pushed meanwhile waits for the next drain;
  // events beyond the slice wait for a later drain (this one asks for a drain_background() unless
  // one is due). drain_background() runs the same way.
  void drain() { run(false); }
  void drain_background() { run(true); }

 private:
  void add(std::deque<Item>& lane, Item item) {
    bool need_wake = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      lane.push_back(std::move(item));
      // Events pushed while a drain_background() is due join the run it drains and wake nothing.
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
