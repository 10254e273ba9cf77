// fakeworld: serves the fake outside services on 127.0.0.1 for trying the launcher by hand and
// for scripts. Prints one "export VARIABLE=address" line per faked service, a blank line, then
// serves until SIGTERM or SIGINT.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakeworld/fakeworld.h"

namespace {

const char* kHelp =
    "Usage: fakeworld [--background]\n"
    "\n"
    "Serves fakes of the launcher's outside services on 127.0.0.1 (ports chosen by the system):\n"
    "the game's version metadata, the launcher metadata (Java runtimes), the asset host and the\n"
    "library host, with a small world shaped like game version 1.21.1 whose Java runtime runs\n"
    "this machine's java. When ready it prints one line per faked service,\n"
    "  export VARIABLE=http://127.0.0.1:PORT\n"
    "then a blank line, and serves until it gets SIGTERM or SIGINT (Ctrl-C).\n"
    "\n"
    "  --background  serve from a background process instead; its lines end with\n"
    "                export FAKEWORLD_PID=<pid> (stop it with: kill \"$FAKEWORLD_PID\")\n"
    "  --help        this text\n"
    "\n"
    "By hand:\n"
    "  eval \"$(fakeworld --background)\"      # then start the launcher from this shell\n"
    "  kill \"$FAKEWORLD_PID\"\n"
    "In a script (foreground):\n"
    "  fakeworld > fakeworld.env & pid=$!\n"
    "  until grep -q '^$' fakeworld.env; do sleep 0.1; done\n"
    "  . ./fakeworld.env\n"
    "  ...; kill \"$pid\"\n";

// Starts every registered service, writes its lines to `out`, then the blank line, and serves
// until SIGTERM or SIGINT. In the background the lines end with the pid line and `out` (the pipe
// to the parent) is closed after them. The signals must already be blocked.
int serve(FILE* out, bool background, const sigset_t& signals) {
  fakeworld::TempFolder folder("fakeworld-services-");
  std::vector<std::unique_ptr<fakeworld::Service>> services;
  fakeworld::World* world = nullptr;
  try {
    for (const fakeworld::ServiceEntry& entry : fakeworld::registered_services()) {
      fakeworld::ServiceContext context{folder.path() / entry.name, world};
      std::filesystem::create_directories(context.folder);
      services.push_back(entry.start(context));
      if (world == nullptr) world = fakeworld::world_of(*services.back());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fakeworld: %s\n", e.what());
    return 1;
  }
  for (const auto& service : services)
    for (const auto& [variable, address] : service->variables())
      std::fprintf(out, "export %s=%s\n", variable.c_str(), address.c_str());
  if (background) std::fprintf(out, "export FAKEWORLD_PID=%d\n", int(getpid()));
  std::fprintf(out, "\n");
  std::fflush(out);
  if (background) std::fclose(out);
  if (world != nullptr) std::fprintf(stderr, "fakeworld: serving files from %s\n", world->folder().c_str());

  int sig = 0;
  sigwait(&signals, &sig);
  services.clear();  // stops every server before the folders go
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool background = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--background") == 0) {
      background = true;
      continue;
    }
    std::fprintf(stderr, "fakeworld: unknown argument '%s' (see fakeworld --help)\n", argv[i]);
    return 2;
  }

  // Blocked before any thread starts, so every server thread inherits the mask and sigwait
  // alone receives them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (!background) return serve(stdout, false, signals);

  // Background: the child serves (it must start the server threads itself) and hands its lines
  // to the parent through a pipe; the parent prints them and ends.
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("fakeworld: pipe");
    return 1;
  }
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) {
    std::perror("fakeworld: fork");
    return 1;
  }
  if (child == 0) {
    close(fds[0]);
    setsid();
    FILE* out = fdopen(fds[1], "w");
    if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "r", stdin) == nullptr) return 1;
    return serve(out, true, signals);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, std::size_t(n));
    if (text.find("\n\n") != std::string::npos || text == "\n") break;
  }
  close(fds[0]);
  std::fputs(text.c_str(), stdout);
  const bool ready = text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0;
  if (!ready) {
    waitpid(child, nullptr, WNOHANG);
    return 1;
  }
  return 0;
}
