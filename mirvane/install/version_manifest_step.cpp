// Step 1 of the install: the version manifest.
#include "mirvane/install/fetch.h"
#include "mirvane/install/steps.h"

namespace mirvane::install {

// Returns fetch_json's result unchanged: the address is plain concatenation, so base B gives
// B/mc/game/version_manifest_v2.json, and parse_version_manifest reads the body.
ostrel::Result<metadata::version_manifest::VersionManifest, MirvaneError> fetch_version_manifest(const InstallContext& ctx) {
  return fetch_json(ctx.config.endpoints.version_meta + kVersionManifestPath, ctx.config.client,
                    &metadata::version_manifest::parse_version_manifest, ctx.options.downloads.idle_timeout);
}

}  // namespace mirvane::install
