// The launcher's directory layout and the pointer file that remembers where its root is.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <string>

#include "platform/io_error.h"
#include "platform/result.h"

namespace ostrel::layout {

// Every folder of the layout. The ten members after `root` always derive from `root`;
// `launcher_dir` never does. The root is used as stored: not trimmed, not made absolute.
struct OstrelDirectories {
  std::filesystem::path launcher_dir;  // roaming app data / "OstrelLauncher"; holds settings.json
  std::filesystem::path root;
  std::filesystem::path meta;
  std::filesystem::path libraries;
  std::filesystem::path assets;
  std::filesystem::path versions;
  std::filesystem::path java_versions;
  std::filesystem::path caches;
  std::filesystem::path icons;
  std::filesystem::path screenshots;
  std::filesystem::path instances;
  std::filesystem::path instance;

  // Computes the layout from the pointer file (reading only; nothing is created or written).
  // A pointer file that is missing, unreadable, unparsable or holds a blank path means the
  // default root, `launcher_dir`. Fails only when the roaming application-data folder is unknown.
  static Result<OstrelDirectories, std::string> make();

  // The layout for `launcher_dir` and `root`, with the derived members filled in.
  static OstrelDirectories with_root(std::filesystem::path launcher_dir, std::filesystem::path root);

  // Creates `launcher_dir`, the pointer file when it is missing (with the current root, unless
  // that root is not valid UTF-8 and so cannot be stored), and the layout's folders. Stops at
  // the first failure.
  Result<void, IoError> ensure() const;

  // Moves the root: re-derives the members, ensures the new layout and rewrites the pointer file.
  // A root that is blank ("Root directory path is empty") or not valid UTF-8 ("path contains
  // invalid UTF-8 characters") is refused before anything changes; a relative root is kept.
  Result<void, IoError> set_root_dir(std::filesystem::path new_root);

  std::filesystem::path settings_file() const;
};

// The root that a pointer file's text names, or none when the text means the default root
// (unreadable as the pointer record, path absent, or blank after trimming Unicode white space).
std::optional<std::string> root_from_pointer_text(std::string_view text);

// True when `text` is empty or holds only characters with the Unicode White_Space property.
bool is_blank(std::string_view text);

}  // namespace ostrel::layout
