// FakeServer: one loopback HTTP server (cpp-httplib) on 127.0.0.1 with an OS-chosen port, on its
// own threads, serving registered files and handlers, with per-path fault injection and request
// counting. The building block of every fake outside service in tests/fakeworld.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

namespace fakeworld {

// Where Hold faults keep their requests until a test lets them go, so that the test can act at a
// known point of a client's work (another client runs while this one waits for its answer).
// Thread-safe; shared by the faults and the test.
class Gate {
 public:
  // Lets every request held now or later through.
  void open();
  // Waits until `count` requests in all have reached the gate, at most `limit` (a guard against a
  // test that hangs, not a measure); false when fewer came.
  bool wait_for_arrivals(std::size_t count, std::chrono::milliseconds limit);
  // Requests that have reached the gate so far.
  std::size_t arrivals() const;

  // For FakeServer: a request arrives; waits until the gate opens or `step` passes, whichever
  // comes first, and tells whether it is open.
  void arrive();
  bool wait_open(std::chrono::milliseconds step);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t arrivals_ = 0;
  bool open_ = false;
};

// What a fault does to a request, instead of (or on the way to) the normal answer.
struct Fault {
  enum class Kind {
    Status,     // answer `status` with a small HTML error page as the body
    Stall,      // send the status line and headers, then no body byte for `duration`
                // (zero: until the client goes away or the server stops); after the stall the
                // body is sent normally
    Delay,      // send nothing at all for `duration`, then the normal answer
    Drop,       // close the connection: with `bytes` none, before anything is sent; otherwise
                // after the headers (full Content-Length) and the first `bytes` body bytes
    Corrupt,    // the normal answer with one body byte flipped (xor 0xFF) at `bytes`, or in the
                // middle of the body when `bytes` is none; length and headers unchanged
    Endless,    // status 200 and a body that never ends: the normal body over and over (or 'x'
                // bytes when it is empty) until the client goes away or the server stops. With
                // `bytes` none it is sent chunked, without Content-Length; otherwise the head
                // declares Content-Length `bytes` (a length the body may never reach)
    Hold,       // send nothing until `gate` opens, then the normal answer (nothing at all when
                // the client goes away or the server stops first)
    RawHead,    // `head` written to the connection byte for byte instead of the server's own
                // head (every line of it, each ended by CRLF, the empty line that ends it
                // included; several heads for interim answers; its Content-Length is its own
                // affair), then the normal body (none to HEAD requests) and the connection
                // closed. With `bytes`, only the body's first `bytes` bytes are sent, then the
                // server waits `duration` (zero: not at all; less when the client goes away or
                // the server stops) before it closes the connection
  };
  Kind kind = Kind::Status;
  int status = 500;
  std::chrono::milliseconds duration{0};
  std::optional<std::size_t> bytes;
  std::shared_ptr<Gate> gate;
  std::string head;  // RawHead only

  static Fault error_status(int status) { return {Kind::Status, status, {}, {}, {}, {}}; }
  static Fault stall(std::chrono::milliseconds duration = std::chrono::milliseconds{0}) {
    return {Kind::Stall, 0, duration, {}, {}, {}};
  }
  static Fault delay(std::chrono::milliseconds duration) { return {Kind::Delay, 0, duration, {}, {}, {}}; }
  static Fault drop() { return {Kind::Drop, 0, {}, {}, {}, {}}; }
  static Fault drop_after(std::size_t body_bytes) { return {Kind::Drop, 0, {}, body_bytes, {}, {}}; }
  static Fault corrupt() { return {Kind::Corrupt, 0, {}, {}, {}, {}}; }
  static Fault corrupt_at(std::size_t offset) { return {Kind::Corrupt, 0, {}, offset, {}, {}}; }
  static Fault endless() { return {Kind::Endless, 0, {}, {}, {}, {}}; }
  static Fault endless_declaring(std::size_t content_length) { return {Kind::Endless, 0, {}, content_length, {}, {}}; }
  static Fault hold(std::shared_ptr<Gate> gate) { return {Kind::Hold, 0, {}, {}, std::move(gate), {}}; }
  static Fault raw_head(std::string head) { return {Kind::RawHead, 0, {}, {}, {}, std::move(head)}; }
  static Fault raw_head_then_close(std::string head, std::size_t body_bytes,
                                   std::chrono::milliseconds hold = std::chrono::milliseconds{0}) {
    return {Kind::RawHead, 0, hold, body_bytes, {}, std::move(head)};
  }
};

// Request counters that several servers may share (a World's four servers share one), so that
// the peak number of requests under way is measured across all of them. Thread-safe.
class Traffic {
 public:
  // Requests received since the last reset.
  std::size_t total() const;
  // Requests under way now: from the moment a request is received until the last bytes of its
  // answer are handed to the socket, or the answer is abandoned.
  std::size_t in_flight() const;
  // The highest in_flight() seen since the last reset.
  std::size_t peak_in_flight() const;
  // Sets total and peak to 0 (the peak to the requests still under way).
  void reset();

  // For FakeServer: one request begins / ends.
  void begin();
  void end();

 private:
  mutable std::mutex mutex_;
  std::size_t total_ = 0;
  std::size_t in_flight_ = 0;
  std::size_t peak_ = 0;
};

class FakeServer {
 public:
  // A handler for requests that are not plain files (POST forms, computed answers). It runs on a
  // server thread, after the request was counted and its fault (if any) applied, and fills the
  // response as cpp-httplib does (res.status, res.set_content(...)).
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Binds 127.0.0.1 on a port the system chooses and starts serving (64 worker threads, listen
  // backlog 1024, keep-alive with a 2-second idle limit, TCP_NODELAY) before returning.
  // `traffic` is shared with other servers when given; otherwise the server has its own.
  // Throws std::runtime_error when it cannot bind.
  explicit FakeServer(std::shared_ptr<Traffic> traffic = nullptr);
  // Stops serving: stalled answers end at once, then the threads are joined.
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT": scheme, host and port, no path and no trailing slash.
  std::string base_url() const;
  // base_url() followed by `path` (which starts with '/').
  std::string url(std::string_view path) const;

  // Serves `bytes` for GET (and HEAD) of `path` (exact, without query), replacing what was
  // registered there.
  void serve(std::string path, std::string bytes, std::string content_type = "application/octet-stream");
  // Serves the file on disk at `file`, read at each request (so it may change between requests).
  void serve_file(std::string path, std::filesystem::path file,
                  std::string content_type = "application/octet-stream");
  // Routes requests with `method` ("GET", "POST", ...) whose path equals `path`, or, when
  // `path` ends with '/' or '*', starts with it (the '*' not included), to `handler`. Exact
  // routes win over prefixes, longer prefixes over shorter ones. A body that the handler sets
  // with set_content counts as under way until it is sent; Status faults apply before it runs.
  // A proxy's requests are taken too: "CONNECT host:port" has the path "host:port", and a
  // request for an absolute address ("GET http://host/x") has that address as its path.
  void route(std::string method, std::string path, Handler handler);
  // Forgets the file or route registered at `path` (all methods).
  void remove(const std::string& path);
  // Anything not registered gets 404 with an HTML page (counted like everything else).

  // Applies `fault` to requests of `path`: exactly that path, or every path that starts with it
  // when it ends with '/' or '*' (the '*' not included). With `times`, only the first `times`
  // requests of each matching path get the fault and later ones are answered normally ("fail
  // the first K, then serve"); without, every request. A later fault for the same pattern
  // replaces the earlier one. Exact patterns win over prefixes, longer prefixes over shorter.
  void set_fault(std::string path, Fault fault, std::optional<std::size_t> times = std::nullopt);
  void clear_fault(const std::string& path);
  void clear_faults();

  // Requests received for `path` (exact, without query), faulted ones included.
  std::size_t requests(const std::string& path) const;
  // Every requested path with its count, in path order.
  std::map<std::string, std::size_t> request_counts() const;
  // Requests this server received (all paths).
  std::size_t total_requests() const;
  // The shared counters: in flight and peak (across every server sharing them).
  Traffic& traffic() { return *traffic_; }
  std::size_t peak_in_flight() const { return traffic_->peak_in_flight(); }
  // Forgets this server's per-path counts and resets the shared traffic counters.
  void reset_counts();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Traffic> traffic_;
  int port_ = 0;
};

}  // namespace fakeworld
