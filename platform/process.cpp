/*
 * Starts child processes with posix_spawn and tracks their pipes and exit status. spawn_process
 * sets up pipes, file actions, signal attributes, argv and a filtered environment, then returns a
 * ChildProcess that owns the read ends. collect_output or LineReader drain those ends. wait or
 * try_wait reap the child once and cache its status for any later call.
 */
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

#include "platform/fs.h"
#include "platform/own_environment.h"

extern char** environ;

namespace ostrel {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  if (this != &o) {
    // Resetting first closes the descriptor held before, so a move-assignment leaks nothing. The
    // self check stops a move into itself from closing its own descriptor.
    reset();
    fd_ = o.release();
  }
  return *this;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

int status_code(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // A child killed by signal 9 yields 128 + 9 = 137. Any other raw status passes through
  // unchanged.
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return raw;
}

// A pipe whose both ends close on exec; the child gets its end through dup2 only.
Result<std::pair<UniqueFd, UniqueFd>, IoError> make_pipe() {
  int fds[2];
  // With O_CLOEXEC, these ends never leak into other children. The copy that dup2 places at 1 or 2
  // does not carry the flag, so the intended child keeps it.
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(last_io_error());
  return std::pair{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

struct SpawnAttrs {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  // Pairing init with destroy frees the spawn objects on every return path of spawn_process.
  SpawnAttrs() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnAttrs() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// The program's environment without the variables it set for itself only: the entries point into
// `environ`, so they hold while nobody changes the environment.
std::vector<char*> child_environment() {
  const std::vector<std::string> own = own_environment_names();
  std::vector<char*> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view e(*entry);
    bool is_own = std::any_of(own.begin(), own.end(), [&](const std::string& name) {
      // A match needs the whole name followed by '='. So the own name FOO hides "FOO=1" but not
      // "FOOBAR=1".
      return e.size() > name.size() && e.starts_with(name) && e[name.size()] == '=';
    });
    if (!is_own) env.push_back(*entry);
  }
  env.push_back(nullptr);
  return env;
}

}  // namespace

Result<ChildProcess, IoError> spawn_process(const SpawnOptions& options) {
  std::string program = options.program.string();
  std::string cwd = options.cwd.string();
  // These paths are passed on as C strings, which would end at an embedded NUL. Such paths
  // therefore fail before any pipe is made.
  if (has_nul(options.program) || has_nul(options.cwd)) return fail(nul_in_path());

  UniqueFd out_read, out_write, err_read, err_write;
  if (options.pipe_stdout) {
    auto p = make_pipe();
    if (!p) return fail(p.error());
    out_read = std::move(p->first);
    out_write = std::move(p->second);
  }
  if (options.pipe_stderr) {
    auto p = make_pipe();
    if (!p) return fail(p.error());
    err_read = std::move(p->first);
    err_write = std::move(p->second);
  }

  SpawnAttrs s;
  // The child's descriptors 1 and 2 become the write ends. The launcher's own write ends close
  // when these locals go out of scope, so a read end sees end of file once the child's copies
  // close.
  if (out_write) posix_spawn_file_actions_adddup2(&s.actions, out_write.get(), 1);
  if (err_write) posix_spawn_file_actions_adddup2(&s.actions, err_write.get(), 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&s.actions, cwd.c_str());

  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // The child gets the default action for every signal and blocks none. Without this, the
  // launcher's ignored signals and its signal mask would carry over through exec.
  posix_spawnattr_setsigdefault(&s.attr, &all);
  posix_spawnattr_setsigmask(&s.attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.new_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&s.attr, flags);

  // argv_store owns the strings that argv points into, so it must live until posix_spawn returns.
  // argv[0] is the program path.
  std::vector<std::string> argv_store;
  argv_store.reserve(options.args.size() + 1);
  argv_store.push_back(program);
  for (const auto& a : options.args) argv_store.push_back(a);
  std::vector<char*> argv;
  argv.reserve(argv_store.size() + 1);
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<char*> env = child_environment();
  pid_t pid = -1;
  // posix_spawn returns its error number rather than setting errno, hence io_error_from_code(rc).
  int rc = posix_spawn(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), env.data());
  if (rc != 0) return fail(io_error_from_code(rc));
  return ChildProcess(pid, std::move(out_read), std::move(err_read));
}

Result<int, IoError> ChildProcess::wait() {
  // A child that has been reaped cannot be waited for again, so the cached status answers every
  // repeated call.
  if (status_) return *status_;
  int raw = 0;
  for (;;) {
    pid_t r = ::waitpid(pid_, &raw, 0);
    if (r == pid_) break;
    // A wait interrupted by a signal is retried; any other failure is reported.
    if (r < 0 && errno == EINTR) continue;
    return fail(last_io_error());
  }
  status_ = status_code(raw);
  return *status_;
}

Result<std::optional<int>, IoError> ChildProcess::try_wait() {
  if (status_) return std::optional<int>(*status_);
  int raw = 0;
  pid_t r = ::waitpid(pid_, &raw, WNOHANG);
  // With WNOHANG, a return of 0 means the child is still running.
  if (r == 0) return std::optional<int>();
  if (r < 0) return fail(last_io_error());
  status_ = status_code(raw);
  return std::optional<int>(*status_);
}

std::optional<std::string> LineReader::next_line() {
  constexpr std::size_t kChunk = 8192;
  for (;;) {
    // pos_ marks the first unread byte in buf_. A complete line is cut from there, with one
    // trailing \r dropped.
    std::size_t nl = buf_.find('\n', pos_);
    if (nl != std::string::npos) {
      std::size_t end = nl;
      if (end > pos_ && buf_[end - 1] == '\r') --end;
      std::string line = buf_.substr(pos_, end - pos_);
      pos_ = nl + 1;
      return line;
    }
    if (eof_) {
      // At the end of input, whatever remains (for example "abc" with no newline) is the last
      // line. An empty rest ends the output.
      if (pos_ >= buf_.size()) return std::nullopt;
      std::string line = buf_.substr(pos_);
      pos_ = buf_.size();
      return line;
    }
    // Consumed bytes are dropped before the buffer grows, so buf_ holds only the unfinished line
    // plus at most one new chunk.
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    std::size_t old = buf_.size();
    buf_.resize(old + kChunk);
    ssize_t n;
    do {
      n = ::read(fd_.get(), buf_.data() + old, kChunk);
    } while (n < 0 && errno == EINTR);
    // The buffer shrinks back to the bytes actually read. A read of 0 or a failed read marks the
    // end.
    buf_.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n <= 0) eof_ = true;
  }
}

Result<ChildOutput, IoError> collect_output(ChildProcess& child, bool keep_stdout) {
  // Index 0 is stdout and 1 is stderr throughout. A pipe that was not asked for is an empty
  // UniqueFd and is skipped.
  UniqueFd fds[2] = {child.take_stdout(), child.take_stderr()};
  ChildOutput output;
  std::string* sinks[2] = {keep_stdout ? &output.out : nullptr, &output.err};
  char buffer[16384];
  for (;;) {
    pollfd polls[2];
    nfds_t count = 0;
    // which maps each poll slot back to its stream, because the slots shift once a stream has
    // closed.
    int which[2];
    for (int i = 0; i < 2; ++i) {
      if (!fds[i]) continue;
      polls[count] = {fds[i].get(), POLLIN, 0};
      which[count++] = i;
    }
    if (count == 0) break;
    if (::poll(polls, count, -1) < 0) {
      if (errno == EINTR) continue;
      return fail(last_io_error());
    }
    for (nfds_t k = 0; k < count; ++k) {
      // revents also reports hang-ups, in which case the read returns 0 and the stream closes.
      if (polls[k].revents == 0) continue;
      const int i = which[k];
      ssize_t n = ::read(fds[i].get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return fail(last_io_error());
      }
      if (n == 0) {
        // End of file takes the stream out of polling, and the loop ends once both streams have
        // closed.
        fds[i].reset();
        continue;
      }
      if (sinks[i]) sinks[i]->append(buffer, static_cast<std::size_t>(n));
    }
  }
  // The wait comes only after both pipes reach end of file, so a child never blocks on a full pipe
  // while being waited for.
  auto status = child.wait();
  if (!status) return fail(status.error());
  output.status = *status;
  return output;
}

}  // namespace ostrel
