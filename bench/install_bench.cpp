// Install speed, each side beside a reference tool on the same files in the same run, with a large
// fake world served from 127.0.0.1 by nginx:
//   cold: install_game into an empty root  vs  curl --parallel --parallel-max 10 fetching the same
//         files (the metadata documents and every planned file);
//   warm: install_game again with everything in place (only the SHA-1 filter has work to do), and
//         files_to_download alone over the planned files  vs  sha1sum over the same files, one
//         process per core with the files dealt out by size.
// Then, to show where the time goes: one cold and one warm install with the time of each step as
// install_game's step observer reports it, and the download engine alone over the planned files with and without the SHA-1
// check, beside curl again.
//
//   install_bench [--small N] [--small-size BYTES] [--large N] [--large-mb MB] [--rounds R]
//                 [--dir PATH] [--keep] [--no-events]
//
// Defaults: 5000 asset objects of 16 KiB, 20 libraries of 20 MB, 5 rounds (medians reported), a
// fresh folder under $TMPDIR. Needs nginx (package nginx-light), curl and sha1sum. Prints the
// times and the ratios (reference time / our time, so above 1 means faster than the reference),
// with the load average before and after. --no-events installs with no progress listener, so the
// install encodes no event payload.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "mirvane/install/emitter.h"
#include "mirvane/install/filter.h"
#include "mirvane/install/install_game.h"
#include "mirvane/net/download.h"
#include "tests/fakeworld/world.h"

namespace {

namespace fs = std::filesystem;
namespace mi = mirvane::install;
using bench::median;
using bench::seconds_of;

struct Options {
  std::size_t small = 5000;
  std::size_t small_size = 16 * 1024;
  std::size_t large = 20;
  std::size_t large_mb = 20;
  int rounds = 5;
  fs::path dir;
  bool keep = false;
  bool events = true;  // listen to the progress events (as a window does)
};

// The benchmark's end on a failure: a message for standard error (main prints it; the servers
// and folders are cleaned up on the way).
template <class... Args>
std::runtime_error failure(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return std::runtime_error(text);
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Incompressible bytes, different for each seed.
std::string random_bytes(std::size_t size, std::uint64_t seed) {
  std::string bytes(size, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ull ^ (seed * 0xBF58476D1CE4E5B9ull);
  for (std::size_t k = 0; k + 8 <= size; k += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(bytes.data() + k, &x, 8);
  }
  return bytes;
}

// `text` with every base address `from` (not followed by another digit of a port) replaced by `to`.
std::string replace_base(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    const std::size_t end = at + from.size();
    if (end < text.size() && text[end] >= '0' && text[end] <= '9') {
      at = end;
      continue;
    }
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// The world's four fake servers and the nginx sites standing in for them.
struct Moves {
  std::vector<std::pair<std::string, std::string>> bases;  // fake server base -> nginx base
  std::string apply(std::string text) const {
    for (const auto& [from, to] : bases) text = replace_base(std::move(text), from, to);
    return text;
  }
};

// One file both sides fetch: where from, where it lands below the install root.
struct Fetch {
  std::string url;
  fs::path dest;
};

// The reference for the warm side: one sha1sum per core, the files dealt out largest first to the
// core with the fewest bytes so far. True when every sha1sum succeeded.
bool parallel_sha1sum(const std::string& sha1sum, const std::vector<std::vector<std::string>>& bins) {
  std::vector<int> pids;
  for (const auto& bin : bins) {
    if (bin.empty()) continue;
    std::vector<std::string> argv{sha1sum};
    argv.insert(argv.end(), bin.begin(), bin.end());
    pids.push_back(bench::spawn(argv));
  }
  bool ok = true;
  for (int pid : pids) {
    if (pid < 0) {
      ok = false;
      continue;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

std::vector<std::vector<std::string>> deal_by_size(std::vector<std::pair<std::uint64_t, std::string>> files,
                                                   unsigned bins) {
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::vector<std::string>> out(bins);
  std::vector<std::uint64_t> load(bins, 0);
  for (auto& [size, path] : files) {
    const std::size_t k = std::min_element(load.begin(), load.end()) - load.begin();
    load[k] += size + 4096;  // a small file still costs an open and a read
    out[k].push_back(std::move(path));
  }
  return out;
}

// Counts the progress events a front end would receive (both kinds are listened to, so the
// install encodes their payloads as it does for a real window).
struct ProgressCounter {
  std::shared_ptr<mi::GameEventEmitter> emitter = mi::GameEventEmitter::create();
  std::atomic<std::uint64_t> files{0}, chunks{0};
  ProgressCounter() {
    emitter->listen(mi::EmitterEvent::MultipleDownloadProgress, [this](std::string_view) { ++files; });
    emitter->listen(mi::EmitterEvent::SingleDownloadProgress, [this](std::string_view) { ++chunks; });
  }
};

// One install_game with the time of each step as its observer sees it: where an install spends
// its time.
bool stepped_install(const mi::Config& config, const char* title) {
  ProgressCounter progress;
  mi::InstallOptions options;
  std::vector<std::pair<std::string, double>> times;
  options.on_step = [&](std::string_view step, std::string_view name, std::chrono::nanoseconds took) {
    times.emplace_back(std::string(step) + " " + std::string(name), std::chrono::duration<double>(took).count());
  };
  const auto start = std::chrono::steady_clock::now();
  auto result = mi::install_game(config, progress.emitter.get(), options);
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result) {
    std::fprintf(stderr, "%s failed: %s\n", title, result.error().display().c_str());
    return false;
  }
  std::printf("\n%s, step by step: %llu fetched, %.3f s in all (load %s)\n", title,
              static_cast<unsigned long long>(progress.files.load()), total, load_average().c_str());
  std::printf("  events: %llu MultipleDownloadProgress, %llu SingleDownloadProgress\n",
              static_cast<unsigned long long>(progress.files.load()),
              static_cast<unsigned long long>(progress.chunks.load()));
  for (const auto& [name, t] : times) std::printf("  %-32s %8.3f s  %5.1f %%\n", name.c_str(), t, 100 * t / total);
  return true;
}

// The download engine alone over `jobs` into an empty root (no events, no metadata documents):
// with the SHA-1 and size checks as the install asks for them, or without the SHA-1. Seconds.
double engine_alone(const std::vector<mi::DownloadJob>& jobs, const fs::path& root, bool with_sha1) {
  std::vector<mirvane::net::DownloadSpec> specs;
  for (const auto& j : jobs) {
    specs.push_back(j.spec);
    if (!with_sha1) specs.back().sha1.reset();
  }
  fs::remove_all(root);
  ::sync();
  std::vector<mirvane::net::DownloadResult> results;
  const double t = seconds_of(
      [&] { results = mirvane::net::run_downloads(std::move(specs), mirvane::net::EngineOptions::game_install()); });
  for (const auto& r : results) {
    if (!r) {
      throw failure("engine run failed: %s", r.error().display().c_str());
    }
  }
  return t;
}

void print_pair(const char* reference_name, const std::vector<double>& reference, const char* ours_name,
                const std::vector<double>& ours, double gb, double goal) {
  const double ref = median(reference), our = median(ours);
  auto list = [](const std::vector<double>& v) {
    std::string s;
    char one[32];
    for (double t : v) {
      std::snprintf(one, sizeof one, s.empty() ? "%.3f" : " %.3f", t);
      s += one;
    }
    return s;
  };
  std::printf("  %-40s %.3f s  (%.2f GB/s)  runs: %s\n", reference_name, ref, gb / ref, list(reference).c_str());
  std::printf("  %-40s %.3f s  (%.2f GB/s)  runs: %s\n", ours_name, our, gb / our, list(ours).c_str());
  std::printf("  %-40s %.3f  (goal >= %.1f)%s\n", "ratio (reference time / ours)", ref / our, goal,
              ref / our >= goal ? "" : "  MISSED");
}

// The whole benchmark with options `o`; the figures on standard output.
int run_bench(Options o) {
  const std::string nginx = bench::find_program("nginx");
  const std::string curl = bench::find_program("curl");
  const std::string sha1sum = bench::find_program("sha1sum");
  if (nginx.empty() || curl.empty() || sha1sum.empty()) {
    std::fprintf(stderr, "install_bench needs nginx (nginx-light), curl and sha1sum on PATH\n");
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  if (o.dir.empty()) o.dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("install-bench-" + std::to_string(::getpid()));
  fs::create_directories(o.dir);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("load average at start: %s (%u cores)\n", load_average().c_str(), cores);

  // --- the world ----------------------------------------------------------------------------
  std::printf("building the world: %zu asset objects of %zu bytes, %zu libraries of %zu MB\n", o.small, o.small_size,
              o.large, o.large_mb);
  fakeworld::WorldOptions wo;
  wo.extra_assets = o.small;
  wo.extra_asset_size = o.small_size;
  for (std::size_t i = 0; i < o.large; ++i) {
    char coordinate[64];
    std::snprintf(coordinate, sizeof coordinate, "bench.large:large-%02zu:1.0", i);
    wo.extra_libraries.emplace_back(coordinate, random_bytes(o.large_mb << 20, i + 1));
  }
  fakeworld::World world(std::move(wo));
  // nginx's workers run as an unprivileged user: the world's folder must be readable by them.
  fs::permissions(world.folder(), fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec,
                  fs::perm_options::add);

  // One nginx site per fake server, on a port of its own, serving that server's folder; every
  // served document is rewritten to name the nginx sites instead of the fake servers.
  struct Role {
    const char* folder;
    fakeworld::FakeServer& server;
  };
  const Role roles[] = {{"version-meta", world.version_meta()},
                        {"launcher-meta", world.launcher_meta()},
                        {"assets", world.assets()},
                        {"libraries", world.libraries()}};
  Moves moves;
  std::vector<bench::Nginx::Site> sites;
  for (const Role& r : roles) {
    const int port = bench::free_port();
    sites.push_back({port, world.folder() / r.folder});
    moves.bases.emplace_back(r.server.base_url(), "http://127.0.0.1:" + std::to_string(port));
  }
  for (const auto& entry : fs::recursive_directory_iterator(world.folder())) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    bench::write_file(entry.path(), moves.apply(text.str()));
  }
  auto server = bench::Nginx::start(nginx, o.dir, sites, cores);
  if (!server) return 1;

  mi::Config config;
  config.root_dir = o.dir / "ours";
  config.version = fakeworld::World::kVersion;
  config.endpoints = world.endpoints();
  config.endpoints.version_meta = moves.apply(config.endpoints.version_meta);
  config.endpoints.launcher_meta = moves.apply(config.endpoints.launcher_meta);
  config.endpoints.assets = moves.apply(config.endpoints.assets);
  const fs::path runtime_folder = config.runtimes_dir() / fakeworld::World::kJavaComponent;

  // What both sides fetch, by destination below the install root.
  std::vector<Fetch> fetches;
  std::set<fs::path> seen;
  std::vector<mi::DownloadJob> jobs;  // the plan, for the filter alone
  std::vector<std::pair<std::uint64_t, std::string>> files;  // size and path of each, for sha1sum
  std::uint64_t total_bytes = 0;
  const auto planned = world.planned_files();
  for (const auto& f : planned) {
    const fs::path dest = f.under(config.root_dir, runtime_folder);
    mi::DownloadJob job;
    job.spec.url = moves.apply(f.url);
    job.spec.dest = dest;
    job.spec.sha1 = mi::expected_sha1(f.sha1);
    job.spec.size = mi::expected_size(f.size);
    job.kind = f.kind == fakeworld::FileKind::Asset     ? mi::DownloadKind::asset(false, false)
               : f.kind == fakeworld::FileKind::Java    ? mi::DownloadKind::java()
                                                        : mi::DownloadKind::library();
    job.name = f.name;
    jobs.push_back(job);
    if (!seen.insert(dest).second) continue;
    fetches.push_back({job.spec.url, fs::relative(dest, config.root_dir)});
    files.emplace_back(f.size, dest.string());
    total_bytes += f.size;
  }
  std::size_t metadata = 0;
  for (const auto& url : world.metadata_urls()) {
    fetches.push_back({moves.apply(url), fs::path("metadata") / std::to_string(metadata++)});
  }
  const double gb = static_cast<double>(total_bytes) / 1e9;

  const fs::path curl_out = o.dir / "curl";
  const fs::path list = o.dir / "curl.list";
  {
    std::ofstream out(list);
    for (const Fetch& f : fetches) out << "url = \"" << f.url << "\"\noutput = \"" << (curl_out / f.dest).string() << "\"\n";
  }

  // --- cold ---------------------------------------------------------------------------------
  std::vector<double> cold_curl, cold_ours;
  std::uint64_t files_reported = 0;
  for (int r = 0; r < o.rounds; ++r) {
    auto curl_side = [&] {
      fs::remove_all(curl_out);
      ::sync();
      int rc = 0;
      cold_curl.push_back(seconds_of([&] {
        rc = bench::run({curl, "--parallel", "--parallel-max", "10", "--create-dirs", "--fail", "-s", "-K",
                         list.string()});
      }));
      fs::remove_all(curl_out);
      if (rc != 0) {
        throw failure("curl failed with %d", rc);
      }
    };
    auto our_side = [&] {
      fs::remove_all(config.root_dir);
      ::sync();
      ProgressCounter progress;
      mi::StepResult result;
      mi::GameEventEmitter* emitter = o.events ? progress.emitter.get() : nullptr;
      cold_ours.push_back(seconds_of([&] { result = mi::install_game(config, emitter); }));
      if (!result) {
        throw failure("cold install failed: %s", result.error().display().c_str());
      }
      files_reported = o.events ? progress.files.load() : seen.size();
    };
    // Alternate which side goes first, so a change of the machine's load hits both alike.
    if (r % 2 == 0) {
      curl_side();
      our_side();
    } else {
      our_side();
      curl_side();
    }
  }
  if (files_reported != seen.size()) {
    std::fprintf(stderr, "the cold install reported %llu files, %zu planned\n",
                 static_cast<unsigned long long>(files_reported), seen.size());
    return 1;
  }
  const std::string load_after_cold = load_average();

  // --- warm ---------------------------------------------------------------------------------
  const auto bins = deal_by_size(files, cores);

  std::vector<double> warm_sha1sum, warm_ours, warm_filter;
  // Once each untimed: every side then reads from the page cache.
  parallel_sha1sum(sha1sum, bins);
  (void)mi::files_to_download(jobs);
  for (int r = 0; r < o.rounds; ++r) {
    auto reference = [&] {
      bool ok = false;
      warm_sha1sum.push_back(seconds_of([&] { ok = parallel_sha1sum(sha1sum, bins); }));
      if (!ok) {
        throw failure("sha1sum failed");
      }
    };
    auto ours = [&] {
      ProgressCounter progress;
      mi::StepResult result;
      warm_ours.push_back(seconds_of([&] { result = mi::install_game(config, progress.emitter.get()); }));
      if (!result || progress.files != 0) {
        throw failure("the warm install failed or fetched files");
      }
      std::vector<mi::DownloadJob> left;
      warm_filter.push_back(seconds_of([&] { left = mi::files_to_download(jobs); }));
      if (!left.empty()) {
        throw failure("the filter found %zu files to fetch in a complete install", left.size());
      }
    };
    if (r % 2 == 0) {
      reference();
      ours();
    } else {
      ours();
      reference();
    }
  }
  const std::string load_after_warm = load_average();

  std::printf("\ncold: %zu files, %.3f GB from loopback nginx, 10 in flight, median of %d (load after: %s)\n",
              fetches.size(), gb, o.rounds, load_after_cold.c_str());
  print_pair("curl --parallel --parallel-max 10", cold_curl, "install_game (cold)", cold_ours, gb, 0.9);
  std::printf("\nwarm: %zu files, %.3f GB, %u cores, median of %d (load after: %s)\n", files.size(), gb, cores,
              o.rounds, load_after_warm.c_str());
  print_pair("sha1sum, one process per core", warm_sha1sum, "install_game (warm)", warm_ours, gb, 0.8);
  std::printf("  %-40s %.3f s  (%.2f GB/s)  ratio %.2f\n", "files_to_download alone", median(warm_filter),
              gb / median(warm_filter), median(warm_sha1sum) / median(warm_filter));

  // --- where the time goes --------------------------------------------------------------------
  fs::remove_all(config.root_dir);
  ::sync();
  if (!stepped_install(config, "cold install")) return 1;
  if (!stepped_install(config, "warm install")) return 1;

  // The cold install's downloads without the install around them, with and without the SHA-1
  // computed on the engine's one thread, beside curl again.
  std::vector<mi::DownloadJob> unique_jobs;
  {
    std::set<fs::path> once;
    for (const auto& j : jobs)
      if (once.insert(j.spec.dest).second) unique_jobs.push_back(j);
  }
  std::vector<double> engine_sha1, engine_plain, engine_curl;
  for (int r = 0; r < o.rounds; ++r) {
    engine_sha1.push_back(engine_alone(unique_jobs, config.root_dir, true));
    engine_plain.push_back(engine_alone(unique_jobs, config.root_dir, false));
    fs::remove_all(curl_out);
    ::sync();
    engine_curl.push_back(seconds_of([&] {
      bench::run({curl, "--parallel", "--parallel-max", "10", "--create-dirs", "--fail", "-s", "-K", list.string()});
    }));
    fs::remove_all(curl_out);
  }
  std::printf("\ndownload engine alone, %zu files, median of %d (load %s)\n", unique_jobs.size(), o.rounds,
              load_average().c_str());
  std::printf("  %-40s %.3f s\n", "curl --parallel --parallel-max 10", median(engine_curl));
  std::printf("  %-40s %.3f s\n", "run_downloads, SHA-1 and size checked", median(engine_sha1));
  std::printf("  %-40s %.3f s\n", "run_downloads, size checked only", median(engine_plain));

  server->stop();
  if (!o.keep) fs::remove_all(o.dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--small") {
      o.small = std::stoul(value());
    } else if (a == "--small-size") {
      o.small_size = std::stoul(value());
    } else if (a == "--large") {
      o.large = std::stoul(value());
    } else if (a == "--large-mb") {
      o.large_mb = std::stoul(value());
    } else if (a == "--rounds") {
      o.rounds = std::max(1, std::stoi(value()));
    } else if (a == "--dir") {
      o.dir = value();
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a == "--no-events") {
      o.events = false;
    } else {
      std::fprintf(stderr,
                   "usage: install_bench [--small N] [--small-size BYTES] [--large N] [--large-mb MB] [--rounds R] "
                   "[--dir PATH] [--keep] [--no-events]\n");
      return 2;
    }
  }
  try {
    return run_bench(std::move(o));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "install_bench: %s\n", e.what());
    return 1;
  }
}
