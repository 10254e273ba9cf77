#include "mirvane/modpack/targets.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "mirvane/modpack/crc.h"
#include "platform/fs.h"

namespace mirvane::modpack {

namespace {

void check_one(TargetCheck& c, const std::filesystem::path& instance_dir, const FileEntry& entry) {
  c.target = entry_target_path(instance_dir, entry);
  if (!c.target) {
    c.state = TargetState::NoTarget;
    return;
  }
  // The file is read straight away: most targets are there, and looking them up first costs
  // more than the rare failure does.
  auto crc = file_crc32_hex(*c.target);
  if (!crc) {
    // Nothing there (as the file system's metadata tells) is a missing file; anything else that
    // cannot be read (a folder, no permission, a pipe: "not a regular file") is a failure.
    auto meta = ostrel::file_metadata(*c.target);
    if (!meta) {
      c.state = TargetState::Missing;
      return;
    }
    c.state = meta->is_dir ? TargetState::Folder : TargetState::Unreadable;
    c.error = crc.error().display();
    return;
  }
  c.state = *crc == entry.hash ? TargetState::Intact : TargetState::Differs;
}

bool is_fault(TargetState s) { return s != TargetState::Intact && s != TargetState::NoTarget; }

}  // namespace

std::vector<TargetCheck> check_targets(const std::filesystem::path& instance_dir,
                                       const std::vector<const FileEntry*>& entries,
                                       const TargetCheckOptions& options) {
  std::vector<TargetCheck> checks(entries.size());
  // Each thread takes the next entry. With stop_at_first_fault, `first_fault` holds the lowest
  // index found faulty so far; entries after it need no work.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> first_fault{entries.size()};
  auto worker = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= entries.size()) return;
      if (options.stop_at_first_fault && i > first_fault.load()) return;
      check_one(checks[i], instance_dir, *entries[i]);
      if (options.stop_at_first_fault && is_fault(checks[i].state)) {
        std::size_t seen = first_fault.load();
        while (i < seen && !first_fault.compare_exchange_weak(seen, i)) {
        }
      }
    }
  };
  unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, entries.size()));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
  return checks;
}

}  // namespace mirvane::modpack
