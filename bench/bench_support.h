// Helpers shared by the benchmark programs: timing, files, child processes, free loopback ports
// and a temporary nginx serving folders from 127.0.0.1.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Wall-clock seconds that `body` takes.
double seconds_of(const std::function<void()>& body);

// The median of `values` (0 for none).
double median(std::vector<double> values);

// Writes `bytes` to `path`, creating its parent folders; ends the program when it cannot.
void write_file(const std::filesystem::path& path, const std::string& bytes);

// A TCP port on 127.0.0.1 that was free a moment ago.
int free_port();
// Whether something accepts connections on 127.0.0.1:`port`.
bool port_open(int port);

// `name` found on PATH (then /usr/sbin and /sbin) as an executable; "" when there is none.
std::string find_program(const char* name);

// Starts argv[0] (an absolute path) with `argv`, standard output and error to /dev/null; its
// process id, or -1.
int spawn(const std::vector<std::string>& argv);
// spawn and wait: the exit code, or -1 when it could not start or did not exit normally.
int run(const std::vector<std::string>& argv);

// nginx in the foreground with a generated configuration: one server per site, each listening
// on 127.0.0.1:port and serving the files below its root (sendfile, keep-alive, no access log).
class Nginx {
 public:
  struct Site {
    int port = 0;
    std::filesystem::path root;
  };

  // Writes the configuration, pid file and logs under `dir`, starts `nginx` (a path) with
  // `workers` worker processes and waits up to 5 s until every site's port answers. Nothing
  // (with the reason on standard error) when it does not come up.
  static std::optional<Nginx> start(const std::string& nginx, const std::filesystem::path& dir,
                                    const std::vector<Site>& sites, unsigned workers);

  Nginx(Nginx&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  Nginx& operator=(Nginx&&) = delete;
  ~Nginx() { stop(); }

  // Terminates it and waits for it (once).
  void stop();

 private:
  explicit Nginx(int pid) : pid_(pid) {}
  int pid_ = -1;
};

}  // namespace bench
