#include "mirvane/net/download.h"

#include <algorithm>

#include "mirvane/net/curl_handles.h"
#include "mirvane/net/file_sink.h"
#include "mirvane/net/verifier.h"

namespace mirvane::net {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kStallText = "Connection dead, no data for 3 seconds.";

struct Task;

// One attempt of one task: a transfer on the run's multi handle and the sink it writes to.
struct Attempt {
  Task* task = nullptr;
  const DownloadCallbacks* callbacks = nullptr;
  std::chrono::milliseconds idle_timeout{0};
  std::uint64_t max_unknown_size = 0;
  detail::EasyPtr easy;
  detail::SlistPtr headers;
  char error_buffer[CURL_ERROR_SIZE];
  detail::HeadState head;
  bool head_checked = false;
  std::optional<FileSink> sink;
  std::optional<MirvaneError> failure;  // why a callback ended the transfer
  Clock::time_point last_activity = Clock::now();
  std::uint64_t received = 0;
  std::uint64_t content_length = 0;

  bool check_head();
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user);
};

struct Task {
  std::size_t index = 0;
  DownloadSpec spec;
  int attempts_made = 0;
  // Verifying: the body is complete and its file is being checked on a verifier thread.
  enum class State { Queued, Running, Verifying, Waiting, Finished } state = State::Queued;
  Clock::time_point retry_at{};
  std::unique_ptr<Attempt> attempt;
  std::optional<DownloadResult> result;
};

// Before the first byte of the body (or at the end of an empty one): the status must be within
// 200..299 and a file of unknown size may not declare more than its cap; then the temporary file
// is made.
bool Attempt::check_head() {
  if (head_checked) return !failure;
  head_checked = true;
  long status = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    failure = MirvaneError::download(status_text(status));
    return false;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  content_length = length > 0 ? static_cast<std::uint64_t>(length) : 0;
  const DownloadSpec& spec = task->spec;
  if (!spec.size && content_length > max_unknown_size) {
    failure = MirvaneError::download(size_limit_text(spec.url, max_unknown_size));
    return false;
  }
  auto opened = FileSink::open(spec.dest, FileChecks{spec.sha1, spec.size, spec.crc32, true});
  if (!opened) {
    failure = std::move(opened).error();
    return false;
  }
  sink.emplace(std::move(opened).value());
  return true;
}

std::size_t Attempt::on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* self = static_cast<Attempt*>(user);
  self->last_activity = Clock::now();
  self->head.line(self->easy.get(), std::string_view(data, size * count));
  return size * count;
}

std::size_t Attempt::on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* self = static_cast<Attempt*>(user);
  Clock::time_point arrival = Clock::now();
  self->last_activity = arrival;
  if (!self->check_head()) return CURL_WRITEFUNC_ERROR;
  std::string_view chunk(data, size * count);
  const DownloadSpec& spec = self->task->spec;
  self->received += chunk.size();
  if (spec.size && self->received > *spec.size) {
    self->failure = MirvaneError::download(size_mismatch_text(spec.url, *spec.size, self->received));
    return CURL_WRITEFUNC_ERROR;
  }
  if (!spec.size && self->received > self->max_unknown_size) {
    self->failure = MirvaneError::download(size_limit_text(spec.url, self->max_unknown_size));
    return CURL_WRITEFUNC_ERROR;
  }
  auto written = self->sink->write(chunk);
  if (!written) {
    self->failure = std::move(written).error();
    return CURL_WRITEFUNC_ERROR;
  }
  if (self->callbacks->on_chunk)
    self->callbacks->on_chunk(ChunkProgress{self->task->index, spec, self->received, self->content_length});
  // Handling one chunk (writing and reporting it) may take no longer than the wait for one.
  if (self->idle_timeout.count() > 0 && Clock::now() - arrival > self->idle_timeout) {
    self->failure = MirvaneError::download(kStallText);
    return CURL_WRITEFUNC_ERROR;
  }
  self->last_activity = Clock::now();
  return chunk.size();
}

class Run {
 public:
  Run(std::vector<DownloadSpec> specs, const EngineOptions& options, const DownloadCallbacks& callbacks)
      : options_(options),
        callbacks_(callbacks),
        multi_(options.client ? static_cast<detail::Pool*>(&options.client->pool()) : nullptr),
        verifier_(multi_.get(), detail::verifier_threads(std::max<std::size_t>(options.max_in_flight, 1))) {
    tasks_.resize(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
      tasks_[i].index = i;
      tasks_[i].spec = std::move(specs[i]);
    }
    options_.max_in_flight = std::max<std::size_t>(options_.max_in_flight, 1);
    options_.attempts = std::max(options_.attempts, 1);
  }

  ~Run() { cancel_all(); }

  std::vector<DownloadResult> run() {
    std::vector<DownloadResult> results;
    results.reserve(tasks_.size());
    if (tasks_.empty()) return results;
    if (!multi_.get()) {
      // No multi handle: every task fails as an unsendable request would.
      for (Task& t : tasks_) {
        results.push_back(ostrel::fail(MirvaneError::http(detail::send_error(t.spec.url).text)));
        if (callbacks_.on_result && !callbacks_.on_result(t.index, results.back())) break;
      }
      return results;
    }
    while (next_to_hand_ < tasks_.size()) {
      if (stopped()) break;
      start_queued();
      start_due_retries();
      int running = 0;
      curl_multi_perform(multi_.get(), &running);
      std::uint64_t ended_before = ended_;
      collect_finished();
      collect_verified();
      expire_idle();
      // Freed places are filled before waiting again.
      bool changed = ended_ != ended_before;
      // Hand out every result whose turn has come.
      bool go_on = true;
      while (next_to_hand_ < tasks_.size() && tasks_[next_to_hand_].result) {
        changed = true;
        Task& t = tasks_[next_to_hand_++];
        results.push_back(std::move(*t.result));
        t.result.reset();
        if (callbacks_.on_result && !callbacks_.on_result(t.index, results.back())) {
          go_on = false;
          break;
        }
      }
      if (!go_on) break;
      if (!changed && next_to_hand_ < tasks_.size()) wait();
    }
    cancel_all();
    return results;
  }

 private:
  bool stopped() const { return options_.stop && options_.stop->load(); }

  void start_queued() {
    while (next_to_start_ < tasks_.size() && next_to_start_ - next_to_hand_ < options_.max_in_flight) {
      start_attempt(tasks_[next_to_start_++]);
    }
  }

  void start_due_retries() {
    Clock::time_point now = Clock::now();
    for (std::size_t i = next_to_hand_; i < next_to_start_; ++i) {
      Task& t = tasks_[i];
      if (t.state == Task::State::Waiting && t.retry_at <= now) start_attempt(t);
    }
  }

  void start_attempt(Task& t) {
    ++t.attempts_made;
    t.state = Task::State::Running;
    auto a = std::make_unique<Attempt>();
    a->task = &t;
    a->callbacks = &callbacks_;
    a->idle_timeout = options_.idle_timeout;
    a->max_unknown_size = options_.max_unknown_size;
    Request request;
    request.url = t.spec.url;
    a->easy = detail::new_easy(request, a->headers, a->error_buffer);
    if (!a->easy) {
      end_attempt(t, ostrel::fail(MirvaneError::http(detail::send_error(t.spec.url).text)));
      return;
    }
    CURL* h = a->easy.get();
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Attempt::on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, a.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Attempt::on_write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, a.get());
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(options_.buffer_size));
    curl_easy_setopt(h, CURLOPT_PRIVATE, &t);
    a->last_activity = Clock::now();
    if (curl_multi_add_handle(multi_.get(), h) != CURLM_OK) {
      end_attempt(t, ostrel::fail(MirvaneError::http(detail::send_error(t.spec.url).text)));
      return;
    }
    t.attempt = std::move(a);
  }

  // The outcome of a transfer that libcurl has ended.
  DownloadResult outcome(Attempt& a, CURLcode code) {
    const std::string& url = a.task->spec.url;
    if (a.failure) return ostrel::fail(std::move(*a.failure));
    if (code == CURLE_OK) {
      if (!a.check_head()) return ostrel::fail(std::move(*a.failure));
      auto finished = a.sink->finish(url);
      a.sink.reset();
      if (!finished) return ostrel::fail(std::move(finished).error());
      return {};
    }
    if (code == CURLE_TOO_MANY_REDIRECTS || (!a.head.complete && !a.head_checked))
      return ostrel::fail(MirvaneError::http(detail::send_error(url).text));
    // The head came: a status outside 200..299 still counts before the broken body.
    if (!a.head_checked && !a.check_head()) return ostrel::fail(std::move(*a.failure));
    return ostrel::fail(MirvaneError::download(kStallText));
  }

  void collect_finished() {
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Task* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      CURLcode code = msg->data.result;
      curl_multi_remove_handle(multi_.get(), msg->easy_handle);
      Attempt& a = *t->attempt;
      if (code == CURLE_OK && !a.failure && a.check_head()) {
        verify(*t, std::move(*a.sink));
        continue;
      }
      DownloadResult r = outcome(a, code);
      end_attempt(*t, std::move(r));
    }
  }

  // A complete body: its file is checked off the loop (hashing takes time) unless there is
  // nothing to hash. The task keeps its place in flight until the verdict is in.
  void verify(Task& t, FileSink sink) {
    t.attempt.reset();
    if (!t.spec.sha1 && !t.spec.crc32) {
      auto finished = sink.finish(t.spec.url);
      end_attempt(t, finished ? DownloadResult{} : DownloadResult(ostrel::fail(std::move(finished).error())));
      return;
    }
    t.state = Task::State::Verifying;
    verifier_.submit(t.index, std::move(sink), t.spec.url);
  }

  // Renames every file whose checks passed and ends its attempt; a failed check ends it as failed
  // (the temporary file is already gone).
  void collect_verified() {
    if (!verifier_.busy()) return;
    for (detail::Verifier::Job& job : verifier_.take_done()) {
      Task& t = tasks_[job.index];
      DownloadResult r = std::move(*job.verdict);
      if (r.ok()) {
        auto committed = job.sink->commit();
        if (!committed) r = ostrel::fail(std::move(committed).error());
      }
      job.sink.reset();
      end_attempt(t, std::move(r));
    }
  }

  void expire_idle() {
    if (options_.idle_timeout.count() <= 0) return;
    Clock::time_point now = Clock::now();
    for (std::size_t i = next_to_hand_; i < next_to_start_; ++i) {
      Task& t = tasks_[i];
      if (t.state != Task::State::Running || !t.attempt) continue;
      if (now - t.attempt->last_activity < options_.idle_timeout) continue;
      curl_multi_remove_handle(multi_.get(), t.attempt->easy.get());
      end_attempt(t, ostrel::fail(MirvaneError::timeout()));
    }
  }

  // Drops the attempt (its temporary file with it) and decides what comes next for the task.
  void end_attempt(Task& t, DownloadResult r) {
    t.attempt.reset();
    ++ended_;
    if (r.ok()) {
      t.state = Task::State::Finished;
      t.result = std::move(r);
      ++done_;
      if (callbacks_.on_file_done) callbacks_.on_file_done(FileDone{t.index, t.spec, done_, tasks_.size()});
      return;
    }
    if (t.attempts_made < options_.attempts) {
      t.state = Task::State::Waiting;
      t.retry_at = Clock::now() + options_.retry_delay;
      return;
    }
    t.state = Task::State::Finished;
    t.result = std::move(r);
  }

  // Sleeps until libcurl has work, a retry falls due, an idle limit may pass or (with a stop
  // flag) 100 ms have gone by.
  void wait() {
    Clock::time_point now = Clock::now();
    Clock::time_point until = now + std::chrono::seconds(1);
    if (options_.stop) until = std::min(until, now + std::chrono::milliseconds(100));
    // A verdict wakes the poll; the short limit only guards against a lost wake-up.
    if (verifier_.busy()) until = std::min(until, now + std::chrono::milliseconds(50));
    for (std::size_t i = next_to_hand_; i < next_to_start_; ++i) {
      const Task& t = tasks_[i];
      if (t.state == Task::State::Waiting) until = std::min(until, t.retry_at);
      if (t.state == Task::State::Running && t.attempt && options_.idle_timeout.count() > 0)
        until = std::min(until, t.attempt->last_activity + options_.idle_timeout);
    }
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    if (ms <= 0) return;
    curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(ms), nullptr);
  }

  void cancel_all() {
    verifier_.shutdown();
    for (Task& t : tasks_) {
      if (t.attempt && multi_.get()) curl_multi_remove_handle(multi_.get(), t.attempt->easy.get());
      t.attempt.reset();
    }
  }

  EngineOptions options_;
  const DownloadCallbacks& callbacks_;
  detail::BorrowedMulti multi_;
  detail::Verifier verifier_;  // after multi_: its threads end before the multi handle goes
  std::vector<Task> tasks_;
  std::size_t next_to_start_ = 0;
  std::size_t next_to_hand_ = 0;
  std::uint64_t done_ = 0;
  std::uint64_t ended_ = 0;  // attempts ended so far
};

}  // namespace

std::vector<DownloadResult> run_downloads(std::vector<DownloadSpec> specs, const EngineOptions& options,
                                          const DownloadCallbacks& callbacks) {
  Run run(std::move(specs), options, callbacks);
  return run.run();
}

DownloadResult download_file(DownloadSpec spec, const EngineOptions& options, const DownloadCallbacks& callbacks) {
  std::vector<DownloadSpec> one;
  one.push_back(std::move(spec));
  auto results = run_downloads(std::move(one), options, callbacks);
  if (results.empty()) return ostrel::fail(MirvaneError::fail("download stopped"));
  return std::move(results.front());
}

}  // namespace mirvane::net
