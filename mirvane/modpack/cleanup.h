// Removal of untracked files: the files in the managed folders that the manifest does not list.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "mirvane/core/error.h"
#include "mirvane/modpack/manifest.h"
#include "mirvane/modpack/progress.h"
#include "platform/result.h"

namespace mirvane::modpack {

// The paths of every entry of a manifest (managed or not), compared component by component,
// case-sensitively, with '/' and '\' both separating and empty and "." components not counting.
class TrackedPaths {
 public:
  explicit TrackedPaths(const Manifest& manifest);
  // Whether a file found at these components (relative to the instance folder) is listed.
  bool contains(const std::vector<std::string>& components) const;

 private:
  std::unordered_set<std::string> keys_;
};

// Walks `folder` (a folder under `instance_dir`) and deletes every file, or link to a file, whose
// path relative to `instance_dir` is not tracked. Sub-folders are walked; links to folders,
// other special entries and the folders themselves are kept, and so is, without a line, the
// temporary of a launcher that still runs (a second sync's file under way, platform/temp_names.h;
// one whose owner is gone is an untracked file like any other). Each removal is logged as
// "Removing untracked file: {relative path with '\' separators}"; a deletion that fails is
// logged as "[WARN] Failed to remove {relative path}: {system text}" and the walk goes on.
// The first listing failure ends the walk and is answered with its system text (IO).
ostrel::Result<void, MirvaneError> remove_untracked_files(const std::filesystem::path& folder,
                                                         const std::filesystem::path& instance_dir,
                                                         const TrackedPaths& tracked, const SyncEvents& events);

// For each managed folder that exists under `instance_dir` and is not itself a link: logs
// "Scanning {name} for untracked files..." and runs remove_untracked_files; a failed walk is
// logged as "[ERROR] Failed to cleanup directory {name}: {text}" and the next folder follows.
void clean_managed_folders(const std::filesystem::path& instance_dir, const TrackedPaths& tracked,
                           const SyncEvents& events);

}  // namespace mirvane::modpack
