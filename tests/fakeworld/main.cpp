// fakeworld: serves the fake outside services on 127.0.0.1 for trying the launcher by hand and
// for scripts. Prints one "export VARIABLE=address" line per faked service, a blank line, then
// serves until SIGTERM or SIGINT.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/fakeworld/fakeworld.h"

namespace {

// One --fault or --fault-on-usr1: the variable naming the service, the path (or path prefix),
// the fault and how many requests get it (none: every one).
struct FaultSpec {
  std::string variable;
  std::string path;
  fakeworld::Fault fault;
  std::optional<std::size_t> times;
  bool on_signal = false;
  fakeworld::FakeServer* server = nullptr;
};

bool all_digits(const std::string& s) {
  if (s.empty() || s.size() > 6) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// "VARIABLE/PATH=KIND[*N]" (see --help); nullopt when it is not one.
std::optional<FaultSpec> parse_fault(const std::string& text) {
  const auto slash = text.find('/');
  const auto equals = text.rfind('=');
  if (slash == 0 || slash == std::string::npos || equals == std::string::npos || equals < slash) return std::nullopt;
  FaultSpec spec;
  spec.variable = text.substr(0, slash);
  spec.path = text.substr(slash, equals - slash);
  for (char c : spec.variable)
    if (!(std::isupper(static_cast<unsigned char>(c)) || c == '_')) return std::nullopt;
  std::string kind = text.substr(equals + 1);
  if (const auto star = kind.find('*'); star != std::string::npos) {
    const std::string count = kind.substr(star + 1);
    if (!all_digits(count) || std::stoul(count) == 0) return std::nullopt;
    spec.times = std::stoul(count);
    kind.resize(star);
  }
  if (kind == "drop") {
    spec.fault = fakeworld::Fault::drop();
    return spec;
  }
  const std::string status_prefix = "status:";
  if (kind.rfind(status_prefix, 0) != 0) return std::nullopt;
  const std::string digits = kind.substr(status_prefix.size());
  if (digits.size() != 3 || !all_digits(digits) || digits[0] == '0') return std::nullopt;
  spec.fault = fakeworld::Fault::error_status(std::stoi(digits));
  return spec;
}

const char* kHelp =
    "Usage: fakeworld [--background] [--fault SPEC]... [--fault-on-usr1 SPEC]...\n"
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
    "  --fault VARIABLE/PATH=KIND[*N]\n"
    "                requests of PATH (of every path under it when it ends with '/') on the\n"
    "                service of VARIABLE fail, the first N of each path or every one: KIND\n"
    "                drop closes the connection before anything is sent, status:NNN answers\n"
    "                that status. May be repeated. Services that take faults:\n"
    "                OSTREL_MODPACK_URL. e.g. --fault OSTREL_MODPACK_URL/files/=drop (the\n"
    "                manifest is served, none of the pack's files)\n"
    "  --fault-on-usr1 VARIABLE/PATH=KIND[*N]\n"
    "                the same, from each SIGUSR1 the program gets on (counted anew)\n"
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
// until SIGTERM or SIGINT; each SIGUSR1 sets the --fault-on-usr1 faults anew. In the background the lines end with the pid line and `out` (the pipe
// to the parent) is closed after them. The signals must already be blocked.
int serve(FILE* out, bool background, const std::vector<FaultSpec>& fault_specs, const sigset_t& signals) {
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
  std::vector<FaultSpec> faults = fault_specs;
  for (FaultSpec& spec : faults) {
    for (const auto& service : services)
      if ((spec.server = service->server_of(spec.variable)) != nullptr) break;
    if (spec.server == nullptr) {
      std::fprintf(stderr, "fakeworld: no service takes faults for %s\n", spec.variable.c_str());
      return 2;
    }
    if (!spec.on_signal) spec.server->set_fault(spec.path, spec.fault, spec.times);
  }
  for (const auto& service : services)
    for (const auto& [variable, address] : service->variables())
      std::fprintf(out, "export %s=%s\n", variable.c_str(), address.c_str());
  if (background) std::fprintf(out, "export FAKEWORLD_PID=%d\n", int(getpid()));
  std::fprintf(out, "\n");
  std::fflush(out);
  if (background) std::fclose(out);
  if (world != nullptr) std::fprintf(stderr, "fakeworld: serving files from %s\n", world->folder().c_str());

  for (int sig = 0; sigwait(&signals, &sig) == 0 && sig == SIGUSR1;) {
    for (const FaultSpec& spec : faults)
      if (spec.on_signal) spec.server->set_fault(spec.path, spec.fault, spec.times);
  }
  services.clear();  // stops every server before the folders go
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool background = false;
  std::vector<FaultSpec> faults;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--background") == 0) {
      background = true;
      continue;
    }
    if (std::strcmp(argv[i], "--fault") == 0 || std::strcmp(argv[i], "--fault-on-usr1") == 0) {
      const char* option = argv[i];
      std::optional<FaultSpec> spec;
      if (i + 1 < argc) spec = parse_fault(argv[++i]);
      if (!spec) {
        std::fprintf(stderr, "fakeworld: %s needs VARIABLE/PATH=KIND[*N] (see fakeworld --help)\n", option);
        return 2;
      }
      spec->on_signal = std::strcmp(option, "--fault-on-usr1") == 0;
      faults.push_back(std::move(*spec));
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
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (!background) return serve(stdout, false, faults, signals);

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
    return serve(out, true, faults, signals);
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
