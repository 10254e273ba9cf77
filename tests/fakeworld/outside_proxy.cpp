// outside-proxy: the outside world as the window tests see it. An HTTP proxy on 127.0.0.1 that
// refuses every request with 403, so that a web engine sent to it (http_proxy, https_proxy) asks
// the proxy instead of the machine's resolver and never reaches an outside address. When ready it
// prints
//   export http_proxy=http://127.0.0.1:PORT
//   export https_proxy=http://127.0.0.1:PORT
// then a blank line, then one line per request it refused, "METHOD TARGET" ("CONNECT host:443",
// "GET http://host/path"), and serves until SIGTERM or SIGINT.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

#include "tests/fakeworld/fake_server.h"

int main() {
  // Blocked before the server's threads start, so that sigwait alone receives them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<fakeworld::FakeServer> proxy;
  try {
    proxy = std::make_unique<fakeworld::FakeServer>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "outside-proxy: %s\n", e.what());
    return 1;
  }
  std::mutex out;
  auto refuse = [&out](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(out);
      std::printf("%s %s\n", req.method.c_str(), req.path.c_str());
      std::fflush(stdout);
    }
    res.status = 403;
    res.set_content("outside-proxy: the tests reach no address outside this machine\n", "text/plain");
  };
  for (const char* method : {"CONNECT", "GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"})
    proxy->route(method, "*", refuse);

  std::printf("export http_proxy=%s\nexport https_proxy=%s\n\n", proxy->base_url().c_str(), proxy->base_url().c_str());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&signals, &sig);
  proxy.reset();
  return 0;
}
