// Helpers shared by the benchmark programs (see bench_support.h).
#include "bench_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

// POSIX leaves programs to declare environ themselves; spawn passes it so children inherit this
// process's environment.
extern char** environ;

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// steady_clock cannot jump with wall-clock changes, so the measured interval is monotonic.
double seconds_of(const std::function<void()>& body) {
  const auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes the values by copy, so sorting leaves the caller's order alone; {4,1,3,2} sorts to 1,2,3,4
// and gives (2+3)/2 = 2.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // trunc replaces any earlier content; the stream state checked below covers both the open and
  // the write.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Value-initialising a leaves its port at 0, so bind lets the kernel pick a free one, which
// getsockname reads back. Closing the socket releases the port for the caller to use.
int free_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

bool port_open(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  // A successful connect means something is listening; a refusal or any other error counts as
  // closed.
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

std::string find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  // The extra folders are searched after PATH. With PATH unset the list starts with an empty
  // entry, which tries `name` relative to the current directory.
  dirs += ":/usr/sbin:/sbin";
  std::size_t start = 0;
  // Using <= lets the entry after the final colon be tried: "/bin:/usr/sbin:/sbin" yields
  // /bin/name, /usr/sbin/name and /sbin/name, then start passes the end.
  while (start <= dirs.size()) {
    const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
    fs::path candidate = fs::path(dirs.substr(start, colon - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = colon + 1;
  }
  return {};
}

int spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // posix_spawn takes char* const[] but does not modify the strings; argv must outlive the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The reference tools' own output (progress meters, nginx's notices) would mix with the figures.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // This is posix_spawn, not posix_spawnp, so argv[0] must be a path and PATH is not searched.
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int run(const std::vector<std::string>& argv) {
  const int pid = spawn(argv);
  if (pid < 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<Nginx> Nginx::start(const std::string& nginx, const fs::path& dir, const std::vector<Site>& sites,
                                  unsigned workers) {
  const fs::path state = dir / "nginx";
  fs::create_directories(state);
  // daemon off keeps nginx in the foreground, so the spawned pid is its master process and stop
  // can signal and reap it. The pid file, logs and temp files all go under `state`.
  std::string conf = "worker_processes " + std::to_string(std::max(1u, workers)) + ";\ndaemon off;\npid " +
                     (state / "nginx.pid").string() + ";\nerror_log " + (state / "error.log").string() +
                     ";\nevents { worker_connections 1024; }\nhttp {\n  access_log off;\n  sendfile on;\n"
                     "  tcp_nopush on;\n  keepalive_requests 100000;\n  client_body_temp_path " +
                     state.string() + ";\n  proxy_temp_path " + state.string() +
                     ";\n  types { application/json json; }\n  default_type application/octet-stream;\n";
  for (const Site& site : sites) {
    conf += "  server {\n    listen 127.0.0.1:" + std::to_string(site.port) + ";\n    root " + site.root.string() +
            ";\n  }\n";
  }
  conf += "}\n";
  const fs::path conf_path = dir / "nginx.conf";
  write_file(conf_path, conf);
  const int pid = spawn({nginx, "-e", (state / "error.log").string(), "-p", state.string(), "-c", conf_path.string()});
  if (pid < 0) {
    std::fprintf(stderr, "cannot start %s\n", nginx.c_str());
    return std::nullopt;
  }
  Nginx server(pid);
  auto all_open = [&] {
    return std::all_of(sites.begin(), sites.end(), [](const Site& s) { return port_open(s.port); });
  };
  // Polls every 50 ms for up to 100 tries, about 5 s in all.
  for (int i = 0; i < 100 && !all_open(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!all_open()) {
    std::fprintf(stderr, "nginx did not start (see %s)\n", (state / "error.log").c_str());
    // Returning here destroys `server`, whose destructor sends SIGTERM and reaps the child.
    return std::nullopt;
  }
  return server;
}

void Nginx::stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  // Resetting pid_ makes later calls, including the destructor's, do nothing.
  pid_ = -1;
}

}  // namespace bench
