/*
 * Installs Quilt by fetching its launch profile from the Quilt metadata service and merging it
 * into the vanilla profile, through the code it shares with Fabric.
 */
#include "mirvane/loader/quilt/quilt.h"

#include "mirvane/install/config.h"
#include "mirvane/loader/fabric_like.h"
#include "mirvane/loader/listings.h"

namespace mirvane::loader {

// This is plain concatenation: a base "X" gives "X/v3/", and a base that already ends in a slash
// gives a doubled slash.
std::string quilt_meta_url(const Endpoints& endpoints) { return endpoints.quilt_meta + "/v3/"; }

install::MergeResult merge_quilt_profile(std::string_view loader_version, const install::Config& config,
                                metadata::version_json::VersionMeta vanilla) {
  // The two names fill the unknown-version messages, the first for the loader version and the
  // second for the game version.
  const MetadataService service{quilt_meta_url(config.endpoints), "Quilt Loader", "Quilt"};
  return merge_metadata_profile(service, &loader_json::parse_quilt_loader_list, loader_version, config,
                                std::move(vanilla));
}

install::MergeResult Quilt::merge(const install::Config& config, metadata::version_json::VersionMeta meta,
                         install::GameEventEmitter*) const {
  return merge_quilt_profile(version_, config, std::move(meta));
}

std::unique_ptr<install::Loader> box_quilt_loader(std::string version) { return std::make_unique<Quilt>(std::move(version)); }

}  // namespace mirvane::loader
