// Steps 2 to 5 of the install: the version profile, read back when stored, otherwise fetched,
// merged with the loader's and stored. A stored profile that does not read counts as missing.
#include "mirvane/install/fetch.h"
#include "mirvane/install/steps.h"
#include "platform/fs.h"

namespace mirvane::install {

namespace {

// Steps 3 to 5: the manifest's entry for the game version, fetched, merged and written.
ostrel::Result<metadata::version_json::VersionMeta, MirvaneError> fetch_version_profile(
    const InstallContext& ctx, const metadata::version_manifest::VersionManifest& manifest, const std::filesystem::path& path) {
  const Config& config = ctx.config;
  const auto* entry = manifest.find(config.version);
  if (!entry) return ostrel::fail(MirvaneError::unknown_version("Vanilla"));
  auto vanilla = fetch_json(entry->url, config.client, &metadata::version_json::parse_version_meta,
                            ctx.options.downloads.idle_timeout);
  if (!vanilla) return vanilla;

  metadata::version_json::VersionMeta profile = std::move(*vanilla);
  if (config.loader) {
    Config loader_free = config;
    loader_free.loader.reset();
    auto merged = config.loader->merge(loader_free, std::move(profile), ctx.emitter);
    if (!merged) return ostrel::fail(std::move(merged).error());
    profile = std::move(*merged);
  }
  if (auto w = write_json_file(path, metadata::version_json::serialize_version_meta(profile)); !w)
    return ostrel::fail(std::move(w).error());
  return profile;
}

}  // namespace

ostrel::Result<metadata::version_json::VersionMeta, MirvaneError> obtain_version_profile(
    const InstallContext& ctx, const metadata::version_manifest::VersionManifest& manifest) {
  const std::filesystem::path path = ctx.config.version_json_path();
  return read_or_fetch(path, &metadata::version_json::parse_version_meta_str,
                       [&] { return fetch_version_profile(ctx, manifest, path); });
}

}  // namespace mirvane::install
