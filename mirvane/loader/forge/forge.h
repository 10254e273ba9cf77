// Forge: the twin of NeoForge, installed from its installer jar (installer_merge.h), whose
// installer is named by the version id.
#pragma once

#include <memory>
#include <string>

#include "mirvane/install/loader.h"

namespace mirvane::loader {

class Forge final : public install::Loader {
 public:
  explicit Forge(std::string version) : version_(std::move(version)) {}

  // merge_installer with the Forge names, the installer of the version id, and the system's
  // temporary folder for the jar.
  install::MergeResult merge(const install::Config& config, metadata::version_json::VersionMeta meta,
                    install::GameEventEmitter* emitter) const override;
  std::string version() const override { return version_; }

 private:
  std::string version_;
};

std::unique_ptr<install::Loader> box_forge_loader(std::string version);

}  // namespace mirvane::loader
