// Reading and writing speed of the JSON records on the real metadata documents.
//
//   json_bench [FIXTURES_DIR] [ROUNDS]
//
// Prints, per document, the throughput of: reading it as its record, writing the record back,
// reading it into a value tree; then the same document read by Python's json module in the same
// run, as a reference (skipped when python3 is missing).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "mirvane/json/json.h"
#include "mirvane/metadata/java_runtime.h"
#include "mirvane/metadata/version_manifest.h"
#include "mirvane/metadata/version_meta.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double mb_per_s(std::size_t bytes, int rounds, const std::function<void()>& body) {
  body();  // warm up
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) body();
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(bytes) * rounds / secs / 1e6;
}

template <class Parse, class Write>
void run(const std::string& dir, const std::string& rel, int rounds, Parse parse, Write write) {
  std::string path = dir + "/" + rel;
  std::string bytes = slurp(path);
  if (bytes.empty()) {
    std::printf("%-34s missing\n", rel.c_str());
    return;
  }
  auto rec = parse(bytes);
  if (!rec) {
    std::printf("%-34s read failed: %s\n", rel.c_str(), rec.error().display().c_str());
    return;
  }
  volatile std::size_t sink = 0;
  double read = mb_per_s(bytes.size(), rounds, [&] { sink = sink + parse(bytes).ok(); });
  double written = mb_per_s(bytes.size(), rounds, [&] { sink = sink + write(*rec).size(); });
  double tree = mb_per_s(bytes.size(), rounds,
                         [&] { sink = sink + mirvane::json::parse_value_bytes(bytes).ok(); });
  std::printf("%-34s %8zu bytes  record read %7.1f MB/s  write %7.1f MB/s  value tree %7.1f MB/s\n",
              rel.c_str(), bytes.size(), read, written, tree);

  std::string cmd = "python3 -c \"import json,time,sys;d=open(sys.argv[1],'rb').read();n=" +
                    std::to_string(rounds) +
                    ";t=time.perf_counter();[json.loads(d) for _ in range(n)];"
                    "print('%.1f' % (len(d)*n/(time.perf_counter()-t)/1e6))\" '" + path + "' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[64] = {0};
    if (std::fgets(buf, sizeof buf, p)) {
      buf[std::strcspn(buf, "\n")] = 0;
      std::printf("%-34s reference: python3 json.loads %s MB/s\n", "", buf);
    }
    pclose(p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : OSTREL_UPSTREAM_FIXTURES;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  using namespace mirvane;
  run(dir, "mojang/versions/1.21.1.json", rounds, metadata::version_json::parse_version_meta,
      metadata::version_json::serialize_version_meta);
  run(dir, "mojang/version_manifest_v2.json", rounds, metadata::version_manifest::parse_version_manifest,
      [](const auto& m) { return json::write_json(m); });
  run(dir, "mojang/java_all.json", rounds, metadata::java_runtime::parse_java_runtime_index,
      [](const auto& m) { return json::write_json(m); });
  return 0;
}
