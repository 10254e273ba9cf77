/*
 * Runs the NeoForge install by forwarding to the installer merge that it shares with other
 * loaders.
 */
#include "mirvane/loader/neoforge/neoforge.h"

#include "mirvane/loader/installer_merge.h"
#include "platform/known_folder.h"

namespace mirvane::loader {

install::MergeResult NeoForge::merge(const install::Config& config, metadata::version_json::VersionMeta meta,
                            install::GameEventEmitter* emitter) const {
  // The vanilla profile is moved on rather than copied, and the emitter is passed through exactly
  // as given.
  return merge_installer(neoforge_installer(), version_, config, std::move(meta), emitter, ostrel::temp_dir());
}

std::unique_ptr<install::Loader> box_neoforge_loader(std::string version) { return std::make_unique<NeoForge>(std::move(version)); }

}  // namespace mirvane::loader
