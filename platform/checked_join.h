// The one way to build a path from outside data (library paths, Maven coordinates, asset names
// and hashes, runtime file paths and link targets, archive entries, manifest paths, version ids).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace ostrel {

// `relative` ('/'-separated; on Windows '\\' separates too) joined under `base`. Refused, with
// the error text "path escapes its folder: {relative}": an empty text, a NUL byte, an absolute
// path ('/' or '\\' first, or a drive such as "C:"), a ".." component, and a path that leaves
// `base` through a symbolic link already on disk. "." and empty components are dropped.
Result<std::filesystem::path, std::string> checked_join(const std::filesystem::path& base, std::string_view relative);

// Whether `target`, a link's target text as stored in the link at `link_path` (relative to the
// link's folder, or absolute), stays inside `base` without touching the disk.
bool link_target_inside(const std::filesystem::path& base, const std::filesystem::path& link_path,
                        std::string_view target);

}  // namespace ostrel
