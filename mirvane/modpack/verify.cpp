#include "mirvane/modpack/verify.h"

#include <vector>

#include "mirvane/modpack/targets.h"
#include "platform/fs.h"

namespace mirvane::modpack {

namespace fs = std::filesystem;

ostrel::Result<bool, MirvaneError> verify_modpack(const ModpackFolders& folders, const VerifyOptions& options) {
  const fs::path local_copy = local_manifest_path(folders.meta);
  if (!ostrel::file_metadata(local_copy)) return false;
  auto bytes = ostrel::read_file(local_copy);
  if (!bytes) return ostrel::fail(MirvaneError::io(bytes.error().display()));
  auto manifest = deserialize_manifest(*bytes);
  if (!manifest) return ostrel::fail(MirvaneError::json(manifest.error().display()));

  // Once an entry has decided the answer, entries after it need no work.
  const auto checks =
      check_targets(folders.instance, managed_entries(*manifest), TargetCheckOptions{options.threads, true});

  for (const auto& c : checks) {
    switch (c.state) {
      case TargetState::Intact:
      case TargetState::NoTarget:  // skipped, like an intact entry
        break;
      case TargetState::Folder:
      case TargetState::Unreadable:
        return ostrel::fail(MirvaneError::io(c.error));
      case TargetState::Unchecked:  // after the deciding entry; never reached
      case TargetState::Differs:
      case TargetState::Missing:
        return false;
    }
  }
  return true;
}

}  // namespace mirvane::modpack
