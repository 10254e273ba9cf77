#include "mirvane/modpack/sync.h"

#include <system_error>
#include <utility>
#include <vector>

#include "mirvane/modpack/cleanup.h"
#include "mirvane/modpack/crc.h"
#include "mirvane/modpack/fetch.h"
#include "platform/fs.h"

namespace mirvane::modpack {

namespace fs = std::filesystem;

namespace {

// Counts finished entries and reports every tenth and the last.
class FinishedFiles {
 public:
  FinishedFiles(std::uint64_t total, const SyncEvents& events) : total_(total), events_(events) {}

  void add() {
    const std::uint64_t n = ++count_;
    if (n % MODPACK_PROGRESS_STEP != 0 && n != total_) return;
    events_.emit(SyncProgress{SyncProgress::Stage::Files, n, total_});
  }

 private:
  std::uint64_t count_ = 0;
  std::uint64_t total_;
  const SyncEvents& events_;
};

void log_failed(const SyncEvents& events, const FileEntry& entry) {
  events.line(LogLevel::Error, "Failed to download " + entry.path);
}

}  // namespace

ostrel::Result<void, MirvaneError> sync_modpack(const ModpackFolders& folders, const Endpoints& endpoints,
                                               const SyncEvents& events, const SyncOptions& options) {
  const fs::path local_copy = local_manifest_path(folders.meta);
  auto fetched = fetch_manifest(endpoints);
  if (!fetched) return ostrel::fail(std::move(fetched).error());
  const Manifest& manifest = *fetched;

  std::vector<const FileEntry*> managed;
  for (const auto& entry : manifest.files) {
    if (is_modpack_file(entry)) managed.push_back(&entry);
  }
  const std::uint64_t total = managed.size();

  events.emit(SyncProgress{SyncProgress::Stage::Preparing, 0, total});

  clean_managed_folders(folders.instance, TrackedPaths(manifest), events);

  // Entries that need no request finish at once, in manifest order; the rest go to the engine.
  FinishedFiles finished(total, events);
  std::vector<net::DownloadSpec> specs;
  std::vector<const FileEntry*> spec_entries;
  for (const FileEntry* entry : managed) {
    auto target = entry_target_path(folders.instance, *entry);
    if (!target) {
      log_failed(events, *entry);
      finished.add();
      continue;
    }
    std::error_code ec;
    if (fs::exists(*target, ec)) {
      finished.add();
      continue;
    }
    // A hash that is not eight lower-case hexadecimal digits matches no file: no request.
    auto crc = parse_crc32_text(entry->hash);
    if (!crc) {
      log_failed(events, *entry);
      finished.add();
      continue;
    }
    net::DownloadSpec spec;
    spec.url = entry->url;
    spec.dest = std::move(*target);
    spec.size = entry->size;
    spec.crc32 = *crc;
    specs.push_back(std::move(spec));
    spec_entries.push_back(entry);
  }

  if (!specs.empty()) {
    net::DownloadCallbacks callbacks;
    callbacks.on_file_done = [&](const net::FileDone&) { finished.add(); };
    callbacks.on_result = [&](std::size_t index, const net::DownloadResult& result) {
      if (!result) {
        log_failed(events, *spec_entries[index]);
        finished.add();
      }
      return true;
    };
    net::EngineOptions engine = options.engine;
    engine.stop = nullptr;
    (void)net::run_downloads(std::move(specs), engine, callbacks);
  }

  events.emit(SyncProgress{SyncProgress::Stage::Done, total, total});

  auto written = ostrel::write_file_atomic(local_copy, serialize_manifest(manifest));
  if (!written) return ostrel::fail(MirvaneError::io(written.error().display()));
  return {};
}

}  // namespace mirvane::modpack
