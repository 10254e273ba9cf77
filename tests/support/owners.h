// Owners for the temporaries that tests lay out (platform/temp_names.h): the id of a process that
// never runs, and a process other than the test's own that runs while the object lives.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace ostrel::testing {

// Above the largest process id Linux gives (2^22), so no process ever has it.
inline const std::string kDeadOwner = "999999999";

// A child process that only waits until the object goes away.
class RunningOwner {
 public:
  RunningOwner() : pid_(::fork()) {
    if (pid_ == 0) {
      for (;;) ::pause();
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
  }
  ~RunningOwner() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  RunningOwner(const RunningOwner&) = delete;
  RunningOwner& operator=(const RunningOwner&) = delete;

  std::string pid() const { return std::to_string(pid_); }

 private:
  pid_t pid_;
};

}  // namespace ostrel::testing
