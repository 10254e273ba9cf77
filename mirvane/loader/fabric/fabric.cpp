/*
 * Fabric's loader entry. Its merge fetches the launch profile from the Fabric metadata service
 * through the merge it shares with Quilt, labelling unknown versions with Fabric names.
 */
#include "mirvane/loader/fabric/fabric.h"

#include "mirvane/install/config.h"
#include "mirvane/loader/fabric_like.h"
#include "mirvane/loader/listings.h"

namespace mirvane::loader {

std::string fabric_meta_url(const Endpoints& endpoints) { return endpoints.fabric_meta + "/v2/"; }

install::MergeResult merge_fabric_profile(std::string_view loader_version, const install::Config& config,
                                 metadata::version_json::VersionMeta vanilla) {
  // The two names go into the unknown-version errors for the loader list and the game list.
  const MetadataService service{fabric_meta_url(config.endpoints), "Fabric Loader", "Fabric"};
  return merge_metadata_profile(service, &loader_json::parse_fabric_loader_list, loader_version, config,
                                std::move(vanilla));
}

install::MergeResult Fabric::merge(const install::Config& config, metadata::version_json::VersionMeta meta,
                          install::GameEventEmitter*) const {
  return merge_fabric_profile(version_, config, std::move(meta));
}

// Wraps a Fabric of the given version as the generic install::Loader.
std::unique_ptr<install::Loader> box_fabric_loader(std::string version) { return std::make_unique<Fabric>(std::move(version)); }

}  // namespace mirvane::loader
