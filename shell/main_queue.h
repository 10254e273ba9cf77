// The one FIFO through which work from any thread (command answers, pushed events) reaches the
// main loop. Items run on the main thread in the order they were pushed, so the events one thread
// sends arrive in the order it sent them.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace ostrel::shell {

class MainQueue {
 public:
  using Item = std::function<void()>;
  // `wake` asks the main loop to call drain() soon; it is called at most once per batch.
  explicit MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  void push(Item item) {
    bool need_wake = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      items_.push_back(std::move(item));
      if (!scheduled_) scheduled_ = need_wake = true;
    }
    if (need_wake) wake_();
  }

  // Runs every queued item in order (main thread only). Items pushed while draining start a new
  // batch, which runs after this one.
  void drain() {
    std::deque<Item> batch;
    {
      std::lock_guard<std::mutex> lock(mu_);
      batch.swap(items_);
      scheduled_ = false;
    }
    for (auto& item : batch) item();
  }

 private:
  std::function<void()> wake_;
  std::mutex mu_;
  std::deque<Item> items_;
  bool scheduled_ = false;
};

}  // namespace ostrel::shell
