// Fabric: the mod loader whose launch profile comes from the Fabric metadata service (its version
// 2 interface) instead of an installer jar; its merge is the one it shares with Quilt
// (fabric_like.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mirvane/core/endpoints.h"
#include "mirvane/install/loader.h"

namespace mirvane::loader {

class Fabric final : public install::Loader {
 public:
  explicit Fabric(std::string version) : version_(std::move(version)) {}

  // merge_fabric_profile with this loader version; the emitter is not used.
  install::MergeResult merge(const install::Config& config, metadata::version_json::VersionMeta meta,
                    install::GameEventEmitter* emitter) const override;
  std::string version() const override { return version_; }

 private:
  std::string version_;
};

// The service's versioned base: the Fabric metadata endpoint followed by "/v2/".
std::string fabric_meta_url(const Endpoints& endpoints);

// merge_metadata_profile against fabric_meta_url(config.endpoints) with the Fabric loader list;
// an unlisted loader version is "Unknown Fabric Loader version", an unlisted game version
// "Unknown Fabric version".
install::MergeResult merge_fabric_profile(std::string_view loader_version, const install::Config& config,
                                 metadata::version_json::VersionMeta vanilla);

std::unique_ptr<install::Loader> box_fabric_loader(std::string version);

}  // namespace mirvane::loader
