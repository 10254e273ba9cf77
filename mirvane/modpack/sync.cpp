#include "mirvane/modpack/sync.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "mirvane/modpack/cleanup.h"
#include "mirvane/modpack/crc.h"
#include "mirvane/modpack/fetch.h"
#include "mirvane/modpack/targets.h"
#include "platform/fs.h"

namespace mirvane::modpack {

namespace fs = std::filesystem;

namespace {

// How many failed files the update's failure text names; the rest are counted.
constexpr std::size_t kNamedFailures = 3;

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

// The managed entries that could not be installed, each with its place in manifest order and why.
class FailedFiles {
 public:
  explicit FailedFiles(const SyncEvents& events) : events_(events) {}

  void add(std::size_t order, const FileEntry& entry, std::string cause) {
    events_.line(LogLevel::Error, "Failed to download " + entry.path + ": " + cause);
    failed_.push_back(Failed{order, &entry, std::move(cause)});
  }

  bool empty() const { return failed_.empty(); }

  // "{n} of {total} files could not be downloaded: {first} ({its cause}), {second}, {third} and
  // {m} more", in manifest order.
  std::string text(std::uint64_t total) {
    std::sort(failed_.begin(), failed_.end(), [](const Failed& a, const Failed& b) { return a.order < b.order; });
    std::string out = std::to_string(failed_.size()) + " of " + std::to_string(total) + " files could not be downloaded: ";
    const std::size_t named = std::min(failed_.size(), kNamedFailures);
    for (std::size_t i = 0; i < named; ++i) {
      if (i > 0) out += ", ";
      out += failed_[i].entry->path;
      if (i == 0) out += " (" + failed_[i].cause + ")";
    }
    if (failed_.size() > named) out += " and " + std::to_string(failed_.size() - named) + " more";
    return out;
  }

 private:
  struct Failed {
    std::size_t order;
    const FileEntry* entry;
    std::string cause;
  };
  const SyncEvents& events_;
  std::vector<Failed> failed_;
};

}  // namespace

ostrel::Result<void, MirvaneError> sync_modpack(const ModpackFolders& folders, const Endpoints& endpoints,
                                               const SyncEvents& events, const SyncOptions& options) {
  const fs::path local_copy = local_manifest_path(folders.meta);
  auto fetched = fetch_manifest(endpoints);
  if (!fetched) return ostrel::fail(std::move(fetched).error());
  const Manifest& manifest = *fetched;

  const std::vector<const FileEntry*> managed = managed_entries(manifest);
  const std::uint64_t total = managed.size();

  events.emit(SyncProgress{SyncProgress::Stage::Preparing, 0, total});

  clean_managed_folders(folders.instance, TrackedPaths(manifest), events);

  // What is there already, checked as verification checks it: an intact file is kept, anything
  // verification would not accept is fetched again.
  const auto checks = check_targets(folders.instance, managed, TargetCheckOptions{options.check_threads, false});

  // Entries that need no request finish at once, in manifest order; the rest go to the engine.
  FinishedFiles finished(total, events);
  FailedFiles failed(events);
  std::vector<net::DownloadSpec> specs;
  std::vector<std::size_t> spec_entries;  // the managed index of each spec
  for (std::size_t i = 0; i < managed.size(); ++i) {
    const FileEntry& entry = *managed[i];
    const TargetCheck& check = checks[i];
    switch (check.state) {
      case TargetState::Intact:
        finished.add();
        continue;
      case TargetState::NoTarget:
      case TargetState::Unchecked:  // never: every entry is checked
        failed.add(i, entry, "path escapes the instance folder");
        finished.add();
        continue;
      case TargetState::Folder: {
        // A folder left empty by the clean-up (or a link to a folder) gives way to the file; one
        // that still holds something stays.
        std::error_code ec;
        if (fs::remove(*check.target, ec) && !ec) break;
        failed.add(i, entry, check.error);
        finished.add();
        continue;
      }
      case TargetState::Missing:
      case TargetState::Differs:
      case TargetState::Unreadable:  // replaced: the new file takes its name
        break;
    }
    // A hash that is not eight lower-case hexadecimal digits matches no file: no request.
    auto crc = parse_crc32_text(entry.hash);
    if (!crc) {
      failed.add(i, entry, "hash is not eight lower-case hexadecimal digits: " + entry.hash);
      finished.add();
      continue;
    }
    net::DownloadSpec spec;
    spec.url = entry.url;
    spec.dest = *check.target;
    spec.size = entry.size;
    spec.crc32 = *crc;
    specs.push_back(std::move(spec));
    spec_entries.push_back(i);
  }

  if (!specs.empty()) {
    net::DownloadCallbacks callbacks;
    callbacks.on_file_done = [&](const net::FileDone&) { finished.add(); };
    callbacks.on_result = [&](std::size_t index, const net::DownloadResult& result) {
      if (!result) {
        const std::size_t i = spec_entries[index];
        failed.add(i, *managed[i], result.error().display());
        finished.add();
      }
      return true;
    };
    net::EngineOptions engine = options.engine;
    engine.stop = nullptr;
    (void)net::run_downloads(std::move(specs), engine, callbacks);
  }

  events.emit(SyncProgress{SyncProgress::Stage::Done, total, total});

  // Written also when files failed: a missing one then shows the update as pending again.
  auto written = ostrel::write_file_atomic(local_copy, serialize_manifest(manifest));
  if (!failed.empty()) return ostrel::fail(MirvaneError::io(failed.text(total)));
  if (!written) return ostrel::fail(MirvaneError::io(written.error().display()));
  return {};
}

}  // namespace mirvane::modpack
