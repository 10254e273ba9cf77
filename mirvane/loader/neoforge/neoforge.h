// NeoForge: the mod loader the launcher runs, installed from its installer jar (installer_merge.h).
#pragma once

#include <memory>
#include <string>

#include "mirvane/install/loader.h"

namespace mirvane::loader {

class NeoForge final : public install::Loader {
 public:
  explicit NeoForge(std::string version) : version_(std::move(version)) {}

  // merge_installer with the NeoForge names, the installer of the loader version, and the
  // system's temporary folder for the jar.
  install::MergeResult merge(const install::Config& config, metadata::version_json::VersionMeta meta,
                    install::GameEventEmitter* emitter) const override;
  std::string version() const override { return version_; }

 private:
  std::string version_;
};

std::unique_ptr<install::Loader> box_neoforge_loader(std::string version);

}  // namespace mirvane::loader
