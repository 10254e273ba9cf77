#include "mirvane/modpack/verify.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "mirvane/modpack/crc.h"
#include "platform/fs.h"

namespace mirvane::modpack {

namespace fs = std::filesystem;

namespace {

struct Check {
  const FileEntry* entry = nullptr;
  enum class Outcome { Unchecked, Match, Differs, Missing, Unreadable } outcome = Outcome::Unchecked;
  std::string error;
};

void run_check(Check& c, const fs::path& instance) {
  // An entry without a target is skipped, like an intact one.
  auto target = entry_target_path(instance, *c.entry);
  if (!target) {
    c.outcome = Check::Outcome::Match;
    return;
  }
  auto crc = file_crc32_hex(*target);
  if (!crc) {
    // Nothing there (as the file system's metadata tells) is a missing file; anything else that
    // cannot be read (a folder, no permission) is a failure.
    if (!ostrel::file_metadata(*target)) {
      c.outcome = Check::Outcome::Missing;
    } else {
      c.outcome = Check::Outcome::Unreadable;
      c.error = crc.error().display();
    }
    return;
  }
  c.outcome = *crc == c.entry->hash ? Check::Outcome::Match : Check::Outcome::Differs;
}

}  // namespace

ostrel::Result<bool, MirvaneError> verify_modpack(const ModpackFolders& folders, const VerifyOptions& options) {
  const fs::path local_copy = local_manifest_path(folders.meta);
  if (!ostrel::file_metadata(local_copy)) return false;
  auto bytes = ostrel::read_file(local_copy);
  if (!bytes) return ostrel::fail(MirvaneError::io(bytes.error().display()));
  auto manifest = deserialize_manifest(*bytes);
  if (!manifest) return ostrel::fail(MirvaneError::json(manifest.error().display()));

  std::vector<Check> checks;
  for (const auto& entry : manifest->files) {
    if (!is_modpack_file(entry)) continue;
    Check c;
    c.entry = &entry;
    checks.push_back(std::move(c));
  }

  // Find targets and hash in parallel; once an entry has decided the answer, entries after it
  // need no work.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> decided{checks.size()};
  auto worker = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= checks.size() || i > decided.load()) return;
      run_check(checks[i], folders.instance);
      if (checks[i].outcome != Check::Outcome::Match) {
        std::size_t seen = decided.load();
        while (i < seen && !decided.compare_exchange_weak(seen, i)) {
        }
      }
    }
  };
  unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, checks.size()));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();

  for (const auto& c : checks) {
    switch (c.outcome) {
      case Check::Outcome::Match:
        break;
      case Check::Outcome::Unreadable:
        return ostrel::fail(MirvaneError::io(c.error));
      case Check::Outcome::Unchecked:  // after the deciding entry; never reached
      case Check::Outcome::Differs:
      case Check::Outcome::Missing:
        return false;
    }
  }
  return true;
}

}  // namespace mirvane::modpack
