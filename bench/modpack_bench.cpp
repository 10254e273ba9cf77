// Modpack verification and synchronisation speed, each beside a reference tool on the same files
// in the same run:
//   verify: verify_modpack over a generated pack  vs  a plain zlib CRC-32 pass over the same
//           files, spread over all cores;
//   sync:   a cold update (sync_modpack) from a loopback nginx  vs  curl --parallel
//           --parallel-max 50 fetching the same files from it; then an update with every file
//           in place (nothing to fetch, every target hashed)  beside  one verify_modpack pass.
//
//   modpack_bench [--files N] [--megabytes M] [--rounds R] [--dir PATH] [--only verify|sync] [--keep]
//
// Defaults: 2000 files, about 1000 MB in all, 3 rounds (the best of each is kept), a fresh folder
// under $TMPDIR. Needs nginx (package nginx-light) and curl on PATH for the sync part; without
// them that part is skipped. Prints the times and the ratios (reference time / our time, so
// above 1 means faster than the reference).
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "mirvane/modpack/crc.h"
#include "mirvane/modpack/sync.h"
#include "mirvane/modpack/verify.h"

namespace {

namespace fs = std::filesystem;
using mirvane::modpack::FileEntry;
using mirvane::modpack::Manifest;
using mirvane::modpack::ModpackFolders;
using bench::find_program;
using bench::free_port;
using bench::run;
using bench::seconds_of;
using bench::write_file;

struct Options {
  std::size_t files = 2000;
  std::size_t megabytes = 1000;
  int rounds = 3;
  fs::path dir;
  bool keep = false;
  std::string only;  // "verify" or "sync": run that part alone
};

// Generates the pack under `root`/files (paths "mods/file-NNNN.jar") and answers its manifest
// (urls filled in later). Sizes vary between 0.2 and 1.8 times the mean.
Manifest generate(const fs::path& root, const Options& o) {
  Manifest m;
  m.version = "bench-1";
  const std::uint64_t mean = (std::uint64_t{o.megabytes} << 20) / std::max<std::size_t>(o.files, 1);
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  std::string bytes;
  for (std::size_t i = 0; i < o.files; ++i) {
    const std::uint64_t size = mean / 5 + next() % (mean * 8 / 5 + 1);
    bytes.resize(size);
    for (std::size_t k = 0; k + 8 <= size; k += 8) {
      const std::uint64_t v = next();
      std::memcpy(bytes.data() + k, &v, 8);
    }
    char name[48];
    std::snprintf(name, sizeof name, "mods/file-%04zu.jar", i);
    write_file(root / "files" / name, bytes);
    FileEntry e;
    e.path = name;
    e.directory = "mods";
    e.size = size;
    e.hash = mirvane::modpack::crc32_hex(bytes);
    m.files.push_back(std::move(e));
  }
  return m;
}

// The reference: each of `threads` threads takes the next file, reads it in 1 MiB pieces and runs
// zlib's crc32 over them.
bool plain_crc_pass(const fs::path& instance, const Manifest& m, unsigned threads) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> all_match{true};
  auto worker = [&] {
    std::vector<char> buf(1 << 20);
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= m.files.size()) return;
      FILE* f = std::fopen((instance / m.files[i].path).c_str(), "rb");
      if (!f) {
        all_match = false;
        continue;
      }
      uLong crc = crc32(0L, Z_NULL, 0);
      std::size_t n;
      while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) crc = crc32(crc, reinterpret_cast<Bytef*>(buf.data()), static_cast<uInt>(n));
      std::fclose(f);
      if (mirvane::modpack::crc32_text(static_cast<std::uint32_t>(crc)) != m.files[i].hash) all_match = false;
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  return all_match;
}

void print_ratio(const char* what, double reference, double ours, double goal) {
  std::printf("  %-36s %.2f  (goal >= %.1f)\n", what, reference / ours, goal);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--files") {
      o.files = std::stoul(value());
    } else if (a == "--megabytes") {
      o.megabytes = std::stoul(value());
    } else if (a == "--rounds") {
      o.rounds = std::max(1, std::stoi(value()));
    } else if (a == "--dir") {
      o.dir = value();
    } else if (a == "--only") {
      o.only = value();
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      std::fprintf(stderr, "usage: modpack_bench [--files N] [--megabytes M] [--rounds R] [--dir PATH] [--only verify|sync] [--keep]\n");
      return 2;
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  if (o.dir.empty()) o.dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("modpack-bench-" + std::to_string(::getpid()));
  fs::create_directories(o.dir);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

  std::printf("generating %zu files, about %zu MB, in %s\n", o.files, o.megabytes, o.dir.c_str());
  Manifest manifest = generate(o.dir / "pack", o);
  std::uint64_t total_bytes = 0;
  for (const auto& f : manifest.files) total_bytes += f.size;
  const double gb = static_cast<double>(total_bytes) / 1e9;

  // --- verify -------------------------------------------------------------------------------
  const ModpackFolders installed{o.dir / "pack" / "files", o.dir / "pack" / "meta"};
  for (auto& f : manifest.files) f.url = "http://127.0.0.1/unused";
  write_file(mirvane::modpack::local_manifest_path(installed.meta), mirvane::modpack::serialize_manifest(manifest));
  if (o.only != "sync") {
  plain_crc_pass(installed.instance, manifest, cores);  // both runs read from the page cache
  double best_plain = 1e9, best_verify = 1e9;
  for (int r = 0; r < o.rounds; ++r) {
    bool plain_ok = false;
    best_plain = std::min(best_plain, seconds_of([&] { plain_ok = plain_crc_pass(installed.instance, manifest, cores); }));
    bool verified = false;
    best_verify = std::min(best_verify, seconds_of([&] {
                             auto v = mirvane::modpack::verify_modpack(installed);
                             verified = v && *v;
                           }));
    if (!plain_ok || !verified) {
      std::fprintf(stderr, "verification disagrees: plain %d, verify_modpack %d\n", plain_ok, verified);
      return 1;
    }
  }
  std::printf("\nverify: %zu files, %.2f GB, %u cores, best of %d\n", manifest.files.size(), gb, cores, o.rounds);
  std::printf("  %-36s %.3f s  (%.2f GB/s)\n", "zlib crc32 on all cores (reference)", best_plain, gb / best_plain);
  std::printf("  %-36s %.3f s  (%.2f GB/s)\n", "verify_modpack", best_verify, gb / best_verify);
  print_ratio("ratio verify / reference", best_plain, best_verify, 0.9);
  }

  // --- sync ---------------------------------------------------------------------------------
  const std::string nginx = find_program("nginx");
  const std::string curl = find_program("curl");
  if (o.only == "verify") {
  } else if (nginx.empty() || curl.empty()) {
    std::printf("\nsync: skipped (needs nginx from nginx-light, and curl)\n");
  } else {
    const int port = free_port();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    for (auto& f : manifest.files) f.url = base + "/files/" + f.path;
    write_file(o.dir / "pack" / "manifest.json", mirvane::modpack::serialize_manifest(manifest));
    auto nginx_server = bench::Nginx::start(nginx, o.dir, {{port, o.dir / "pack"}}, cores);
    if (!nginx_server) return 1;

    // curl's list: the manifest, then every file.
    const fs::path list = o.dir / "curl.list";
    {
      std::ofstream out(list);
      out << "url = \"" << base << "/manifest.json\"\noutput = \"" << (o.dir / "curl-out" / "manifest.json").string() << "\"\n";
      for (const auto& f : manifest.files) {
        out << "url = \"" << f.url << "\"\noutput = \"" << (o.dir / "curl-out" / "instance" / f.path).string() << "\"\n";
      }
    }
    mirvane::Endpoints endpoints = mirvane::Endpoints::defaults();
    endpoints.modpack = base;
    const ModpackFolders cold{o.dir / "sync-out" / "instance", o.dir / "sync-out" / "meta"};

    double best_curl = 1e9, best_sync = 1e9;
    for (int r = 0; r < o.rounds; ++r) {
      fs::remove_all(o.dir / "curl-out");
      fs::remove_all(o.dir / "sync-out");
      fs::create_directories(cold.meta);
      ::sync();
      int rc = 0;
      best_curl = std::min(best_curl, seconds_of([&] {
                             rc = run({curl, "--parallel", "--parallel-max", "50", "--create-dirs", "--fail", "-s", "-K",
                                       list.string()});
                           }));
      if (rc != 0) {
        std::fprintf(stderr, "curl failed with %d\n", rc);
        return 1;
      }
      fs::remove_all(o.dir / "curl-out");
      ::sync();
      bool synced = false;
      best_sync = std::min(best_sync, seconds_of([&] {
                             auto s = mirvane::modpack::sync_modpack(cold, endpoints, {});
                             synced = s.ok();
                           }));
      auto v = mirvane::modpack::verify_modpack(cold);
      if (!synced || !v || !*v) {
        std::fprintf(stderr, "the synchronised pack does not verify\n");
        return 1;
      }
    }

    // Once more with every file in place: the update fetches the manifest, walks the folders and
    // hashes every target (as one verification pass does), and fetches nothing.
    double best_warm = 1e9, best_pass = 1e9;
    for (int r = 0; r < o.rounds; ++r) {
      bool verified = false;
      best_pass = std::min(best_pass, seconds_of([&] {
                             auto v = mirvane::modpack::verify_modpack(cold);
                             verified = v && *v;
                           }));
      bool synced = false;
      best_warm = std::min(best_warm, seconds_of([&] {
                             auto s = mirvane::modpack::sync_modpack(cold, endpoints, {});
                             synced = s.ok();
                           }));
      if (!verified || !synced) {
        std::fprintf(stderr, "the sync with nothing to fetch failed (verified %d, synced %d)\n", verified, synced);
        return 1;
      }
    }
    nginx_server->stop();

    std::printf("\nsync: %zu files, %.2f GB from loopback nginx, 50 in flight, best of %d\n", manifest.files.size(), gb,
                o.rounds);
    std::printf("  %-36s %.3f s  (%.2f GB/s)\n", "curl --parallel-max 50 (reference)", best_curl, gb / best_curl);
    std::printf("  %-36s %.3f s  (%.2f GB/s)\n", "sync_modpack (cold)", best_sync, gb / best_sync);
    print_ratio("ratio sync / reference", best_curl, best_sync, 0.9);
    std::printf("\nsync with nothing to fetch: the same %zu files in place, best of %d\n", manifest.files.size(), o.rounds);
    std::printf("  %-36s %.3f s  (%.2f GB/s)\n", "verify_modpack (one pass)", best_pass, gb / best_pass);
    std::printf("  %-36s %.3f s  (%.2f GB/s)\n", "sync_modpack (nothing to fetch)", best_warm, gb / best_warm);
    std::printf("  %-36s %.2f\n", "ratio verify pass / sync", best_pass / best_warm);
  }

  if (!o.keep) fs::remove_all(o.dir);
  return 0;
}
