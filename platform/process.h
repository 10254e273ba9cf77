// Child processes: started from an argument vector (never through a shell), with close-on-exec
// pipes for the output the caller wants to read, the default handling of every signal restored in
// the child (the launcher itself ignores SIGPIPE), and the launcher's environment without the
// variables it set for itself only (own_environment.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "platform/result.h"

namespace ostrel {

// A file descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

struct SpawnOptions {
  std::filesystem::path program;   // run as given (no search of PATH)
  std::vector<std::string> args;   // the arguments after the program's own name
  std::filesystem::path cwd;       // empty: the launcher's own
  bool pipe_stdout = false;        // otherwise inherited
  bool pipe_stderr = false;        // otherwise inherited
  bool new_session = false;        // the child leads a session of its own and outlives the launcher
};

class ChildProcess {
 public:
  ChildProcess(int pid, UniqueFd out, UniqueFd err) : pid_(pid), out_(std::move(out)), err_(std::move(err)) {}
  ChildProcess(ChildProcess&&) = default;
  ChildProcess& operator=(ChildProcess&&) = default;

  int pid() const { return pid_; }
  // The read ends of the pipes asked for; each can be taken once.
  UniqueFd take_stdout() { return std::move(out_); }
  UniqueFd take_stderr() { return std::move(err_); }

  // Waits for the child to end. The status is the exit code, or 128 + the signal number for a
  // child ended by a signal. Waiting again after the end gives the same status.
  Result<int, IoError> wait();
  // The status when the child has ended, nothing while it runs.
  Result<std::optional<int>, IoError> try_wait();

 private:
  int pid_ = -1;
  UniqueFd out_;
  UniqueFd err_;
  std::optional<int> status_;
};

// Starts the program. Fails with the system's error when the program cannot be run (missing,
// not executable) or the working folder does not exist.
Result<ChildProcess, IoError> spawn_process(const SpawnOptions& options);

// What a child wrote to its piped standard output and standard error, and how it ended.
struct ChildOutput {
  int status = 0;   // as ChildProcess::wait gives it
  std::string out;  // empty when not kept (or not piped)
  std::string err;  // empty when not piped
};

// Reads the child's piped standard output and standard error to their ends at the same time (a
// child that fills one pipe never blocks while the other is read), then waits for it. With
// `keep_stdout` false its bytes are read and dropped. Takes both pipes. Fails with the system's
// error when a read or the wait fails.
Result<ChildOutput, IoError> collect_output(ChildProcess& child, bool keep_stdout = true);

// Reads a pipe line by line through an 8 KiB buffer. A line is the bytes up to "\n", without it
// and without a "\r" right before it; a last line without "\n" counts too.
class LineReader {
 public:
  explicit LineReader(UniqueFd fd) : fd_(std::move(fd)) {}
  // The next line, or nothing at the end of the output (or on a read error).
  std::optional<std::string> next_line();

 private:
  UniqueFd fd_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

}  // namespace ostrel
