/*
 * A growable worker pool behind spawn: tasks go into one shared queue guarded by a single mutex.
 * spawn either wakes an idle worker or, when idle workers are fewer than queued tasks, starts a
 * new detached worker thread. Each worker takes tasks in queue order and ends once no task arrives
 * within kIdleTimeout. busy_ counts each task from queueing to completion, so wait_idle covers
 * both the queued and the running ones.
 */
#include "src/bridge/runtime.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ostrel::bridge {

namespace {

constexpr auto kIdleTimeout = std::chrono::seconds(30);

class Runtime {
 public:
  void spawn(std::function<void()> task) {
    std::unique_lock lock(mu_);
    queue_.push_back(std::move(task));
    ++busy_;  // counted from queueing until the task has finished
    // Example: with 2 idle workers and 3 queued tasks (this one included), 2 < 3, so a new thread
    // starts. With 3 idle workers, one of them is woken instead.
    if (idle_ >= queue_.size()) {
      work_cv_.notify_one();
      return;
    }
    lock.unlock();
    std::thread([this] { worker(); }).detach();
  }

  bool wait_idle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return idle_cv_.wait_for(lock, timeout, [&] { return busy_ == 0; });
  }

 private:
  void worker() {
    std::unique_lock lock(mu_);
    for (;;) {
      if (queue_.empty()) {
        ++idle_;
        // idle_ is raised only while waiting, so spawn counts this worker as free. A timeout with
        // the queue still empty ends the thread.
        bool got = work_cv_.wait_for(lock, kIdleTimeout, [&] { return !queue_.empty(); });
        --idle_;
        if (!got) return;
      }
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        task();
      } catch (...) {
      }
      task = nullptr;  // release what the task held before it counts as done
      lock.lock();
      if (--busy_ == 0) idle_cv_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable work_cv_;
  std::condition_variable idle_cv_;
  std::deque<std::function<void()>> queue_;
  size_t idle_ = 0;
  size_t busy_ = 0;
};

std::atomic<Runtime*> g_runtime{nullptr};
std::once_flag g_once;

// Never destroyed: detached workers may still be waiting on it while the process ends.
Runtime& runtime() {
  std::call_once(g_once, [] { g_runtime.store(new Runtime()); });
  return *g_runtime.load();
}

}  // namespace

void spawn(std::function<void()> task) { runtime().spawn(std::move(task)); }

bool wait_runtime_idle(std::chrono::milliseconds timeout) {
  Runtime* rt = g_runtime.load();
  if (!rt) return true;
  return rt->wait_idle(timeout);
}

bool runtime_started() { return g_runtime.load() != nullptr; }

}  // namespace ostrel::bridge
