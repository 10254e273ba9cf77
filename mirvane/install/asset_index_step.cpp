// Step 6 of the install: the asset index, read back when stored, otherwise fetched and stored.
#include "mirvane/install/fetch.h"
#include "mirvane/install/plan.h"
#include "mirvane/install/steps.h"
#include "platform/checked_join.h"
#include "platform/fs.h"

namespace mirvane::install {

ostrel::Result<asset_index::AssetIndex, MirvaneError> obtain_asset_index(const InstallContext& ctx,
                                                                        const version_json::VersionMeta& profile) {
  const Config& config = ctx.config;
  const std::string file_name = profile.asset_index.id + ".json";
  auto path = ostrel::checked_join(config.root_dir / "assets" / "indexes", file_name);
  if (!path) return ostrel::fail(path_escape_error(path.error(), "asset index id"));

  if (ostrel::file_metadata(*path).ok()) return read_json_file(*path, &asset_index::parse_asset_index_str);
  auto index = fetch_json(profile.asset_index.url, config.client, &asset_index::parse_asset_index,
                          ctx.options.downloads.idle_timeout);
  if (!index) return index;
  if (auto w = write_json_file(*path, asset_index::serialize_asset_index(*index)); !w)
    return ostrel::fail(std::move(w).error());
  return index;
}

}  // namespace mirvane::install
