// Loopback: a cpp-httplib server on 127.0.0.1 (OS-chosen port) for the HTTP client and download
// engine tests, counting requests per path and the peak number of requests under way.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

class Loopback {
 public:
  Loopback() {
    server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Loopback() {
    closing_ = true;
    server_.stop();
    thread_.join();
  }

  httplib::Server& server() { return server_; }
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  bool closing() const { return closing_; }

  // Call at the start of a handler: counts the request; the returned guard marks its end.
  struct Counted {
    Loopback* self;
    ~Counted() { --self->in_flight_; }
  };
  [[nodiscard]] Counted count(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      ++requests_[path];
    }
    int now = ++in_flight_;
    int seen = peak_.load();
    while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
    }
    return Counted{this};
  }

  int requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    return requests_[path];
  }
  int peak() const { return peak_; }
  void reset_peak() { peak_ = in_flight_.load(); }

  // Sleeps for `duration` in small steps, ending early when the server closes.
  void pause(std::chrono::milliseconds duration) const {
    auto until = std::chrono::steady_clock::now() + duration;
    while (!closing_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> closing_{false};
  std::mutex mutex_;
  std::map<std::string, int> requests_;
  std::atomic<int> in_flight_{0};
  std::atomic<int> peak_{0};
};

// A port on which nothing listens (bound once, then released).
inline int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace nettest
