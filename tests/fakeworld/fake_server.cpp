/*
 * Runs a loopback HTTP server for tests on top of cpp-httplib. Every request, whatever its method,
 * goes through one handler that opens an InFlight span on the shared Traffic and calls
 * Impl::handle. handle counts the request, takes the matching fault, and applies Delay, Hold, Drop
 * or Status itself. It then picks a registered file, a route or a 404, and hands the body to
 * send_body, whose content providers apply Stall, Drop-after, Corrupt, Endless and RawHead while
 * streaming. Files, routes, faults, counts and the stopping flag share Impl::mutex. The destructor
 * sets stopping before stopping the server so that every pending wait returns.
 */
#include "tests/fakeworld/fake_server.h"

#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "tests/fakeworld/fixtures.h"

namespace fakeworld {

// ---- Traffic ----

std::size_t Traffic::total() const {
  std::lock_guard lock(mutex_);
  return total_;
}
std::size_t Traffic::in_flight() const {
  std::lock_guard lock(mutex_);
  return in_flight_;
}
std::size_t Traffic::peak_in_flight() const {
  std::lock_guard lock(mutex_);
  return peak_;
}
void Traffic::reset() {
  std::lock_guard lock(mutex_);
  total_ = 0;
  // The peak restarts at the requests still under way; in_flight_ is kept because those requests
  // will still call end().
  peak_ = in_flight_;
}
void Traffic::begin() {
  std::lock_guard lock(mutex_);
  ++total_;
  ++in_flight_;
  peak_ = std::max(peak_, in_flight_);
}
void Traffic::end() {
  std::lock_guard lock(mutex_);
  // The guard keeps an extra end() from wrapping the unsigned count below zero.
  if (in_flight_ > 0) --in_flight_;
}

// ---- Gate ----

void Gate::open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  // Notifying after the lock is released wakes waiters of both wait_open and wait_for_arrivals,
  // which share changed_.
  changed_.notify_all();
}

bool Gate::wait_for_arrivals(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate form covers spurious wakeups, and its value is what is returned on timeout, so
  // reaching `count` exactly at the limit still gives true.
  return changed_.wait_for(lock, limit, [&] { return arrivals_ >= count; });
}

std::size_t Gate::arrivals() const {
  std::lock_guard lock(mutex_);
  return arrivals_;
}

void Gate::arrive() {
  {
    std::lock_guard lock(mutex_);
    ++arrivals_;
  }
  changed_.notify_all();
}

bool Gate::wait_open(std::chrono::milliseconds step) {
  std::unique_lock lock(mutex_);
  // The wait is short and bounded so that the caller can check for a stop or a vanished client
  // between calls.
  return changed_.wait_for(lock, step, [&] { return open_; });
}

namespace {

// kThreads is the worker pool size; kChunk caps the bytes written by one content-provider call.
constexpr std::size_t kThreads = 64;
constexpr std::size_t kChunk = 256 * 1024;

// One request's "under way" span. It ends at finish(): just before the last body bytes are handed
// to the socket (so a client that has the whole answer and starts its next request never sees
// the old one still counted), or when the answer is abandoned; at the latest when the last
// holder lets go.
struct InFlight {
  explicit InFlight(std::shared_ptr<Traffic> t) : traffic(std::move(t)) { traffic->begin(); }
  ~InFlight() { finish(); }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  void finish() {
    // exchange makes finish idempotent: only the first of the provider, the handler wrapper or the
    // destructor decrements the count.
    if (!done.exchange(true)) traffic->end();
  }
  std::shared_ptr<Traffic> traffic;
  std::atomic<bool> done{false};
};

// An empty pattern is never a prefix, which also keeps stem from calling back() on an empty
// string.
bool is_prefix_pattern(const std::string& p) { return !p.empty() && (p.back() == '/' || p.back() == '*'); }
std::string_view stem(const std::string& p) {
  return p.back() == '*' ? std::string_view(p).substr(0, p.size() - 1) : std::string_view(p);
}

// The entry of `m` for `path`: its exact key, else the longest prefix pattern that covers it.
template <class Map>
auto match(Map& m, const std::string& path) -> decltype(&m.begin()->second) {
  // An exact key wins before any prefix is considered.
  if (auto it = m.find(path); it != m.end()) return &it->second;
  decltype(&m.begin()->second) best = nullptr;
  std::size_t best_len = 0;
  for (auto& [pattern, value] : m) {
    if (!is_prefix_pattern(pattern)) continue;
    auto s = stem(pattern);
    // With the patterns "/a/" and "/a/b*", the path "/a/bc" matches both, and the stem "/a/b" (4
    // characters) beats "/a/" (3). On equal lengths the strict > keeps the first pattern in map
    // order.
    if (path.compare(0, s.size(), s) == 0 && (best == nullptr || s.size() > best_len)) {
      best = &value;
      best_len = s.size();
    }
  }
  return best;
}

// The accepted socket whose local and peer ports are those of the request (this process's
// sockets are few; the scan is cheap), or -1.
int find_socket(int local_port, int remote_port) {
  // Reads the Linux per-process descriptor list, so it needs /proc.
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int found = -1;
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(e->d_name, &end, 10);
    // Skips "." and "..", and any name that is not wholly a number.
    if (end == e->d_name || *end != '\0') continue;
    sockaddr_in local{}, peer{};
    socklen_t ll = sizeof local, pl = sizeof peer;
    // Descriptors that are not sockets, the directory's own included, fail getsockname; only IPv4
    // sockets are considered.
    if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &ll) != 0 || local.sin_family != AF_INET) continue;
    if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
    if (ntohs(local.sin_port) == local_port && ntohs(peer.sin_port) == remote_port) {
      found = int(fd);
      break;
    }
  }
  closedir(dir);
  return found;
}

// Whether the peer of `fd` has closed its end.
bool peer_gone(int fd) {
  if (fd < 0) return false;
  // The zero timeout makes this a check that never blocks. POLLRDHUP is Linux-specific and reports
  // a peer that shut its writing side.
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return true;
  char c;
  // When the socket is readable without a hang-up flag, a peeked read of 0 means orderly EOF.
  // Pending data, such as a next request, or EAGAIN means the peer is still there.
  return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

const char* reason(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // A status without its own entry gets the generic text "Error".
    default: return "Error";
  }
}

// The small HTML page of an error answer (never valid JSON).
std::string error_page(int status) {
  // For example, 503 gives the title and heading "503 Service Unavailable".
  std::string text = std::to_string(status) + " " + reason(status);
  return "<!DOCTYPE html>\n<html><head><title>" + text + "</title></head><body><h1>" + text +
         "</h1></body></html>\n";
}

}  // namespace

// cpp-httplib listens with a backlog of 5 (fixed when the library was built); a burst of
// connections beyond that waits a second for the client's SYN to be resent. Listening again on
// the bound socket raises the backlog.
class Server : public httplib::Server {
 public:
  // svr_sock_ is the already bound listening socket. Calling listen on it again changes only the
  // backlog, and the result is ignored.
  void raise_backlog(int backlog) { ::listen(svr_sock_, backlog); }
};

struct FakeServer::Impl {
  struct Content {
    // Set for serve(); null for serve_file(), in which case `file` is read at each request.
    std::shared_ptr<const std::string> bytes;  // or:
    std::filesystem::path file;
    std::string type;
  };
  struct Rule {
    Fault fault;
    std::optional<std::size_t> times;
    // Counts are kept per concrete path that matched, so `times` applies to each path separately
    // even under a prefix pattern.
    std::map<std::string, std::size_t> seen;  // per path
  };

  Server svr;
  std::thread thread;
  // Set by the task-queue factory once the worker pool exists; the constructor spins on it.
  std::atomic<bool> pool_ready{false};
  std::shared_ptr<Traffic> traffic;

  std::mutex mutex;
  std::condition_variable stop_cv;
  // Guarded by `mutex`; read by wait() and stopped().
  bool stopping = false;
  std::map<std::string, Content> files;
  std::map<std::string, std::map<std::string, Handler>> routes;  // method -> pattern -> handler
  std::map<std::string, Rule> faults;
  std::map<std::string, std::size_t> counts;
  std::size_t total = 0;

  // Waits `d` (zero: until stop), ending early when the server stops or, with a socket, when
  // the client goes away. Gives false when the wait was cut short.
  bool wait(std::chrono::milliseconds d, int fd) {
    // With d = 50 ms the loop wakes about every 20 ms until the deadline. True is returned only
    // when the deadline passes before a stop; with d zero the result is always false.
    auto until = std::chrono::steady_clock::now() + d;
    std::unique_lock lock(mutex);
    while (!stopping) {
      auto now = std::chrono::steady_clock::now();
      if (d.count() > 0 && now >= until) return true;
      auto step = std::chrono::milliseconds(20);
      if (d.count() > 0) step = std::min<std::chrono::milliseconds>(
          step, std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + std::chrono::milliseconds(1));
      stop_cv.wait_for(lock, step);
      // Checked after each step; an fd of -1 skips the check.
      if (fd >= 0 && peer_gone(fd)) return false;
    }
    return false;
  }

  bool stopped() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  std::optional<Fault> take_fault(const std::string& path) {
    std::lock_guard lock(mutex);
    Rule* rule = match(faults, path);
    if (rule == nullptr) return std::nullopt;
    // The count rises on every match, even after `times` is used up. With times = 2, requests 1
    // and 2 of a path get the fault and request 3 does not.
    std::size_t n = ++rule->seen[path];
    if (rule->times && n > *rule->times) return std::nullopt;
    return rule->fault;
  }

  void handle(const httplib::Request& req, httplib::Response& res, const std::shared_ptr<InFlight>& span);
  void send_body(const httplib::Request& req, httplib::Response& res, std::shared_ptr<const std::string> body,
                 std::string type, std::optional<Fault> fault, std::shared_ptr<InFlight> span);
  void send_raw(const httplib::Request& req, httplib::Response& res, const std::string& body, const Fault& fault);
};

void FakeServer::Impl::handle(const httplib::Request& req, httplib::Response& res,
                              const std::shared_ptr<InFlight>& span) {
  {
    std::lock_guard lock(mutex);
    // Counting comes before any fault, so faulted and abandoned requests are included.
    ++counts[req.path];
    ++total;
  }
  std::optional<Fault> fault = take_fault(req.path);
  if (fault && fault->kind == Fault::Kind::Delay && fault->duration.count() > 0) {
    // A wait cut short by a stop or a departed client returns without preparing any answer.
    // Otherwise the fault is cleared so that the normal answer follows unchanged.
    if (!wait(fault->duration, find_socket(req.local_port, req.remote_port))) return;
    fault.reset();
  }
  if (fault && fault->kind == Fault::Kind::Hold && fault->gate) {
    const int fd = find_socket(req.local_port, req.remote_port);
    // arrive() comes only after the socket is looked up, so a test that sees the arrival can count
    // on the hold loop running.
    fault->gate->arrive();
    while (!fault->gate->wait_open(std::chrono::milliseconds(20))) {
      if (stopped() || peer_gone(fd)) return;
    }
    fault.reset();
  }
  if (fault && fault->kind == Fault::Kind::Drop && !fault->bytes) {
    int fd = find_socket(req.local_port, req.remote_port);
    // Shutting the socket makes cpp-httplib's own reply fail. A Drop with `bytes` passes on to
    // send_body to cut the body later.
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
    res.status = 500;
    return;
  }
  if (fault && fault->kind == Fault::Kind::Status) {
    res.status = fault->status;
    // The Status fault is consumed here; the error page goes out with no further fault.
    send_body(req, res, std::make_shared<const std::string>(error_page(fault->status)), "text/html", std::nullopt,
              span);
    return;
  }

  // The normal answer: a registered file, a route, or 404.
  std::shared_ptr<const std::string> body;
  std::string type;
  Handler handler;
  {
    std::lock_guard lock(mutex);
    // Files serve only GET and HEAD. Other methods, and GET paths without a file, fall through to
    // the route table.
    const bool get = req.method == "GET" || req.method == "HEAD";
    auto file = get ? files.find(req.path) : files.end();
    if (file != files.end()) {
      body = file->second.bytes;
      type = file->second.type;
      if (!body) {
        std::filesystem::path p = file->second.file;
        try {
          body = std::make_shared<const std::string>(read_file(p));
        } catch (const std::exception&) {
          // An unreadable file leaves `body` empty with no handler chosen, so the request gets a
          // 404.
          body.reset();
        }
      }
    } else if (auto r = routes.find(req.method); r != routes.end()) {
      if (Handler* h = match(r->second, req.path)) handler = *h;
    }
  }
  if (!body && handler) {
    res.status = 200;
    handler(req, res);
    // When the handler left no body or set its own provider, its response goes out as it is, and
    // only a Stall applies, as a delay before it returns.
    if (res.body.empty() || res.content_provider_) {
      if (fault && fault->kind == Fault::Kind::Stall) wait(fault->duration, find_socket(req.local_port, req.remote_port));
      return;
    }
    type = res.get_header_value("Content-Type");
    // Erased so that the Content-Type set by the content provider is the only one sent.
    res.headers.erase("Content-Type");
    // Taking the handler's body through send_body lets body faults and the in-flight span apply to
    // routed answers as well.
    body = std::make_shared<const std::string>(std::move(res.body));
    res.body.clear();
  } else if (!body) {
    res.status = 404;
    send_body(req, res, std::make_shared<const std::string>(error_page(404)), "text/html", std::nullopt, span);
    return;
  } else {
    res.status = 200;
  }
  // An empty content type is sent as application/octet-stream.
  send_body(req, res, std::move(body), type.empty() ? "application/octet-stream" : type, fault, span);
}

void FakeServer::Impl::send_body(const httplib::Request& req, httplib::Response& res,
                                 std::shared_ptr<const std::string> body, std::string type,
                                 std::optional<Fault> fault, std::shared_ptr<InFlight> span) {
  if (fault && fault->kind == Fault::Kind::RawHead) {
    send_raw(req, res, *body, *fault);
    return;
  }
  if (fault && fault->kind == Fault::Kind::Endless) {
    // The 'x' body also keeps the modulo below from dividing by zero.
    if (body->empty()) body = std::make_shared<const std::string>(kChunk, 'x');
    // Up to `limit` bytes of the body repeated without end, from where `offset` falls in it.
    auto endless = [this, body, span](std::size_t offset, std::size_t limit, httplib::DataSink& sink) {
      // Checked on each call, so an endless stream ends at the next chunk once the server stops.
      if (stopped()) {
        span->finish();
        return false;
      }
      const std::size_t size = std::min(kChunk, limit);
      std::string chunk;
      chunk.reserve(size);
      // With body "abc" and offset 7, `at` starts at 1, so the chunk runs "bcabcabc…" up to `size`
      // bytes.
      std::size_t at = offset % body->size();
      while (chunk.size() < size) {
        std::size_t n = std::min(size - chunk.size(), body->size() - at);
        chunk.append(*body, at, n);
        at = 0;
      }
      if (!sink.write(chunk.data(), chunk.size())) {
        span->finish();
        return false;
      }
      return true;
    };
    res.status = 200;
    if (fault->bytes) {
      // With `bytes`, the head declares that many bytes as Content-Length. Without it, the body is
      // sent chunked with no length.
      res.set_content_provider(*fault->bytes, type, endless);
    } else {
      res.set_chunked_content_provider(type, [endless](std::size_t offset, httplib::DataSink& sink) {
        return endless(offset, kChunk, sink);
      });
    }
    return;
  }
  if (body->empty()) {
    // An empty body has no provider call to stall in, so the stall happens here, before the empty
    // content is set.
    if (fault && fault->kind == Fault::Kind::Stall) wait(fault->duration, find_socket(req.local_port, req.remote_port));
    res.set_content("", type);
    return;
  }
  const int local_port = req.local_port, remote_port = req.remote_port;
  // Shared so that the stall happens only once, even if cpp-httplib copies the provider lambda.
  auto stalled = std::make_shared<bool>(false);
  res.set_content_provider(
      body->size(), type,
      [this, body, fault, span, stalled, local_port, remote_port](std::size_t offset, std::size_t length,
                                                                  httplib::DataSink& sink) {
        if (fault && fault->kind == Fault::Kind::Stall && !*stalled) {
          *stalled = true;
          // A stall cut short ends the span and aborts the stream.
          if (!wait(fault->duration, find_socket(local_port, remote_port))) {
            span->finish();
            return false;
          }
        }
        std::size_t n = std::min(length, kChunk);
        if (fault && fault->kind == Fault::Kind::Drop) {
          // With drop_after(1000) and a 5000-byte body, the first call sends 1000 bytes under a
          // declared length of 5000, and the next call, at offset 1000, returns false and cuts the
          // connection.
          if (offset >= *fault->bytes) {
            span->finish();
            return false;
          }
          n = std::min(n, *fault->bytes - offset);
        }
        // The span ends before the final write, so a client that has received the whole body never
        // sees the request still counted.
        if (offset + n >= body->size()) span->finish();
        if (fault && fault->kind == Fault::Kind::Corrupt) {
          // With no offset given, a 10-byte body gets byte 5 flipped. Only the chunk holding that
          // byte is copied; an offset past the end never matches.
          std::size_t at = fault->bytes.value_or(body->size() / 2);
          if (at >= offset && at < offset + n) {
            std::string chunk = body->substr(offset, n);
            chunk[at - offset] = char(chunk[at - offset] ^ 0xFF);
            return sink.write(chunk.data(), chunk.size());
          }
        }
        return sink.write(body->data() + offset, n);
      });
}

// The fault's head and body go straight to the connection, which is then shut: cpp-httplib's own
// answer (never sent) finds it closed, as with a drop.
void FakeServer::Impl::send_raw(const httplib::Request& req, httplib::Response& res, const std::string& body,
                                const Fault& fault) {
  // The status is never sent, because the connection is shut below.
  res.status = 500;
  const int fd = find_socket(req.local_port, req.remote_port);
  if (fd < 0) return;
  std::string out = fault.head;
  // HEAD gets only the head. `bytes` cuts the body, and a limit larger than the body sends all of
  // it.
  if (req.method != "HEAD") out.append(body, 0, std::min(body.size(), fault.bytes.value_or(body.size())));
  for (std::size_t sent = 0; sent < out.size();) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the loop resends after partial
    // writes.
    ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += std::size_t(n);
  }
  // The pause before closing happens only for raw_head_then_close with a nonzero hold.
  if (fault.bytes && fault.duration.count() > 0) wait(fault.duration, fd);
  shutdown(fd, SHUT_RDWR);
}

FakeServer::FakeServer(std::shared_ptr<Traffic> traffic)
    : impl_(std::make_unique<Impl>()), traffic_(traffic ? std::move(traffic) : std::make_shared<Traffic>()) {
  impl_->traffic = traffic_;
  auto& svr = impl_->svr;
  // cpp-httplib calls this factory on the listening thread when serving starts, so pool_ready
  // tells the constructor that workers exist.
  svr.new_task_queue = [impl = impl_.get()] {
    auto* pool = new httplib::ThreadPool(kThreads);
    impl->pool_ready = true;
    return pool;
  };
  svr.set_tcp_nodelay(true);
  // A very high keep-alive count lets one connection carry many requests; idle connections close
  // after 2 s.
  svr.set_keep_alive_max_count(100000);
  svr.set_keep_alive_timeout(2);
  auto h = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
    auto span = std::make_shared<InFlight>(impl->traffic);
    impl->handle(req, res, span);
    // Without a provider the answer is complete in `res`, so the span ends now. Otherwise the
    // provider lambda holds the span until finish() or its destruction.
    if (!res.content_provider_) span->finish();
  };
  // The ".*" pattern sends every path to one handler; the actual routing happens in handle.
  svr.Get(".*", h);
  svr.Post(".*", h);
  svr.Put(".*", h);
  svr.Patch(".*", h);
  svr.Delete(".*", h);
  svr.Options(".*", h);
  // cpp-httplib has no route table for CONNECT: such requests are handed over before routing.
  svr.set_pre_routing_handler([h](const httplib::Request& req, httplib::Response& res) {
    // Requests other than CONNECT continue to normal routing.
    if (req.method != "CONNECT") return httplib::Server::HandlerResponse::Unhandled;
    h(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  port_ = svr.bind_to_any_port("127.0.0.1");
  // A result of zero or below means binding failed.
  if (port_ <= 0) throw std::runtime_error("fakeworld: cannot bind a port on 127.0.0.1");
  svr.raise_backlog(1024);
  // listen_after_bind runs the accept loop on this thread until stop().
  impl_->thread = std::thread([impl = impl_.get()] { impl->svr.listen_after_bind(); });
  // The port already accepts connections (they wait in the backlog), but stop() only works once
  // the accept loop runs, and answers only come once its worker threads exist: wait for both.
  while (!svr.is_running() || !impl_->pool_ready) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

FakeServer::~FakeServer() {
  {
    std::lock_guard lock(impl_->mutex);
    // Set before svr.stop() so that handlers sleeping in wait(), held at a gate or streaming
    // endless bodies return, letting the workers finish and join() complete.
    impl_->stopping = true;
  }
  impl_->stop_cv.notify_all();
  impl_->svr.stop();
  impl_->thread.join();
}

std::string FakeServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string FakeServer::url(std::string_view path) const { return base_url() + std::string(path); }

void FakeServer::serve(std::string path, std::string bytes, std::string content_type) {
  std::lock_guard lock(impl_->mutex);
  impl_->files[std::move(path)] =
      Impl::Content{std::make_shared<const std::string>(std::move(bytes)), {}, std::move(content_type)};
}

void FakeServer::serve_file(std::string path, std::filesystem::path file, std::string content_type) {
  std::lock_guard lock(impl_->mutex);
  // Only the path is stored; the file is read at each request under the server mutex.
  impl_->files[std::move(path)] = Impl::Content{nullptr, std::move(file), std::move(content_type)};
}

void FakeServer::route(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[std::move(method)][std::move(path)] = std::move(handler);
}

void FakeServer::remove(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->files.erase(path);
  // Removes only the exact pattern string under every method, prefix patterns included when given
  // verbatim.
  for (auto& [method, table] : impl_->routes) table.erase(path);
}

void FakeServer::set_fault(std::string path, Fault fault, std::optional<std::size_t> times) {
  std::lock_guard lock(impl_->mutex);
  // Replacing a rule resets its per-path counts, so `times` starts afresh.
  impl_->faults[std::move(path)] = Impl::Rule{fault, times, {}};
}

void FakeServer::clear_fault(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.erase(path);
}

void FakeServer::clear_faults() {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.clear();
}

std::size_t FakeServer::requests(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->counts.find(path);
  return it == impl_->counts.end() ? 0 : it->second;
}

std::map<std::string, std::size_t> FakeServer::request_counts() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->counts;
}

std::size_t FakeServer::total_requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->total;
}

void FakeServer::reset_counts() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->counts.clear();
    impl_->total = 0;
  }
  // Traffic may be shared, so this also resets the in-flight peak seen by the other servers using
  // it.
  traffic_->reset();
}

}  // namespace fakeworld
