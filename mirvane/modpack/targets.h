// What lies at the managed entries' targets, compared with their hashes, looked at on several
// threads at once: the one check behind both the verification (is the pack intact?) and the
// update (which files must be fetched again?).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mirvane/modpack/manifest.h"

namespace mirvane::modpack {

// What lies at one entry's target.
enum class TargetState {
  Unchecked,   // not looked at: a check that stops at the first fault had stopped before it
  NoTarget,    // the entry's path leads outside the instance folder (entry_target_path gives none)
  Missing,     // nothing there as the file system tells it, links followed (a dangling link too)
  Intact,      // a file whose checksum text equals the entry's hash byte for byte
  Differs,     // a file whose checksum text differs (a hash that is no checksum text never matches)
  Folder,      // a folder: it cannot be read ("Is a directory (os error 21)")
  Unreadable,  // a file that cannot be opened or read, or something that is neither file nor
               // folder (a pipe, a device: never waited on, "not a regular file")
};

struct TargetCheck {
  TargetState state = TargetState::Unchecked;
  std::optional<std::filesystem::path> target;  // where the entry goes, when it has a place
  std::string error;                            // Folder, Unreadable: the system's text
};

struct TargetCheckOptions {
  unsigned threads = 0;  // targets looked at at once; 0: one per processor
  // Stop once an entry is found that is neither Intact nor NoTarget: entries after the first
  // such entry (in list order) may stay Unchecked, entries before it are all checked.
  bool stop_at_first_fault = false;
};

// One TargetCheck per entry, in the same order. Each existing target that is a file is read whole
// and its CRC-32 text compared with the entry's hash; sizes are not looked at.
std::vector<TargetCheck> check_targets(const std::filesystem::path& instance_dir,
                                       const std::vector<const FileEntry*>& entries,
                                       const TargetCheckOptions& options = {});

}  // namespace mirvane::modpack
