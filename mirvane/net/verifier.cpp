/*
 * Checks finished temporary files on a few worker threads so the transfer loop only submits and
 * collects. submit queues a job and starts another worker while there are fewer workers than both
 * the cap and the jobs pending. Each worker takes jobs in order, verifies, moves the job to done_
 * and wakes the loop's multi handle. take_done hands the verdicts over and lowers pending_.
 */
#include "mirvane/net/verifier.h"

#include <algorithm>

namespace mirvane::net::detail {

Verifier::Verifier(CURLM* multi, std::size_t max_threads)
    : multi_(multi), max_threads_(std::max<std::size_t>(max_threads, 1)) {}

Verifier::~Verifier() { shutdown(); }

void Verifier::submit(std::size_t index, FileSink sink, std::string label) {
  {
    std::lock_guard lock(mutex_);
    Job job;
    job.index = index;
    job.sink.emplace(std::move(sink));
    job.label = std::move(label);
    queue_.push_back(std::move(job));
    ++pending_;
  }
  // With a cap of 2, the first submit starts one worker and the second another; a third job waits
  // in the queue.
  if (threads_.size() < max_threads_ && threads_.size() < pending_) threads_.emplace_back([this] { work(); });
  wanted_.notify_one();
}

std::deque<Verifier::Job> Verifier::take_done() {
  std::lock_guard lock(mutex_);
  std::deque<Job> out;
  out.swap(done_);
  // pending_ falls only when verdicts are taken, so busy() stays true while verdicts wait in
  // done_.
  pending_ -= out.size();
  return out;
}

void Verifier::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wanted_.notify_all();
  // Joining first lets a check under way finish before the deques, and their sinks, are dropped.
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  queue_.clear();
  done_.clear();
  pending_ = 0;
}

void Verifier::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Hashing runs without the lock so submit and take_done are not held up.
    lock.unlock();
    job.verdict = job.sink->verify(job.label);
    lock.lock();
    done_.push_back(std::move(job));
    lock.unlock();
    curl_multi_wakeup(multi_);
    lock.lock();
  }
}

std::size_t verifier_threads(std::size_t max_in_flight) {
  // hardware_concurrency may answer 0, hence at least 1; 6 transfers on 8 cores give 4.
  std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::min({max_in_flight, cores, std::size_t{4}});
}

}  // namespace mirvane::net::detail
