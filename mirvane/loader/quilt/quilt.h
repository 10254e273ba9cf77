// Quilt: the twin of Fabric, whose launch profile comes from the Quilt metadata service (its
// version 3 interface); its merge is the one it shares with Fabric (fabric_like.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mirvane/core/endpoints.h"
#include "mirvane/install/loader.h"

namespace mirvane::loader {

class Quilt final : public install::Loader {
 public:
  explicit Quilt(std::string version) : version_(std::move(version)) {}

  // merge_quilt_profile with this loader version; the emitter is not used.
  install::MergeResult merge(const install::Config& config, metadata::version_json::VersionMeta meta,
                    install::GameEventEmitter* emitter) const override;
  std::string version() const override { return version_; }

 private:
  std::string version_;
};

// The service's versioned base: the Quilt metadata endpoint followed by "/v3/".
std::string quilt_meta_url(const Endpoints& endpoints);

// merge_metadata_profile against quilt_meta_url(config.endpoints) with the Quilt loader list; an
// unlisted loader version is "Unknown Quilt Loader version", an unlisted game version
// "Unknown Quilt version".
install::MergeResult merge_quilt_profile(std::string_view loader_version, const install::Config& config,
                                metadata::version_json::VersionMeta vanilla);

std::unique_ptr<install::Loader> box_quilt_loader(std::string version);

}  // namespace mirvane::loader
