// The download engine's checkers: a few threads that verify complete temporary files (size,
// SHA-1, CRC-32: FileSink::verify) so that hashing never holds up the transfer loop. The loop
// thread submits files and collects the verdicts; a worker wakes the loop's multi handle when a
// verdict is ready. Internal to mirvane/net.
#pragma once

#include <curl/curl.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mirvane/core/error.h"
#include "mirvane/net/file_sink.h"
#include "platform/result.h"

namespace mirvane::net::detail {

class Verifier {
 public:
  struct Job {
    std::size_t index = 0;          // the submitter's own tag (the engine's task index)
    std::optional<FileSink> sink;   // verified, not yet committed (removed when dropped)
    std::string label;              // names the file in the failure texts
    std::optional<ostrel::Result<void, MirvaneError>> verdict;
  };

  // Starts no thread yet: workers are made as jobs come, up to `max_threads` (at least 1).
  Verifier(CURLM* multi, std::size_t max_threads);
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;
  ~Verifier();

  void submit(std::size_t index, FileSink sink, std::string label);

  // The verdicts ready so far, in the order they came.
  std::deque<Job> take_done();

  // Jobs submitted and not yet taken.
  bool busy() const { return pending_ > 0; }

  // Stops the threads (a check under way completes) and drops every job and verdict not yet
  // taken: their sinks remove the temporary files. Only the loop thread calls this.
  void shutdown();

 private:
  void work();

  CURLM* multi_;
  std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  std::deque<Job> queue_;
  std::deque<Job> done_;
  std::vector<std::thread> threads_;
  std::size_t pending_ = 0;  // submitted and not yet taken (loop thread's count, under the lock)
  bool stopping_ = false;
};

// How many checker threads a run with `max_in_flight` transfers gets: at most 4, at most the
// cores, at most the transfers.
std::size_t verifier_threads(std::size_t max_in_flight);

}  // namespace mirvane::net::detail
