/*
 * Forge's install::Loader: merge hands merge_installer the Forge flavour, the stored version and
 * the platform temporary folder, and box_forge_loader wraps a version in a heap-allocated Forge.
 */
#include "mirvane/loader/forge/forge.h"

#include "mirvane/loader/installer_merge.h"
#include "platform/known_folder.h"

namespace mirvane::loader {

install::MergeResult Forge::merge(const install::Config& config, metadata::version_json::VersionMeta meta,
                         install::GameEventEmitter* emitter) const {
  return merge_installer(forge_installer(), version_, config, std::move(meta), emitter, ostrel::temp_dir());
}

std::unique_ptr<install::Loader> box_forge_loader(std::string version) { return std::make_unique<Forge>(std::move(version)); }

}  // namespace mirvane::loader
