// Step 6 of the install: the asset index, read back when stored, otherwise fetched, checked
// against the profile's SHA-1 and size, and stored. A stored index that does not read counts as
// missing.
#include "mirvane/install/fetch.h"
#include "mirvane/install/plan.h"
#include "mirvane/install/steps.h"
#include "mirvane/net/file_sink.h"
#include "platform/checked_join.h"
#include "platform/fs.h"

namespace mirvane::install {

namespace {

// The profile's index fetched, checked and written to `path`.
ostrel::Result<metadata::asset_index::AssetIndex, MirvaneError> fetch_asset_index(const InstallContext& ctx,
                                                                        const metadata::version_json::AssetIndex& wanted,
                                                                        const std::filesystem::path& path) {
  auto body = fetch_body(wanted.url, ctx.config.client, ctx.options.downloads.idle_timeout);
  if (!body) return ostrel::fail(std::move(body).error());
  if (auto size = expected_size(wanted.size); size && *size != body->size()) {
    return ostrel::fail(MirvaneError::download(net::size_mismatch_text(wanted.url, *size, body->size())));
  }
  if (!wanted.sha1.empty()) {
    auto got = bytes_sha1(*body);
    if (!got) return ostrel::fail(std::move(got).error());
    if (!sha1_matches(*got, wanted.sha1)) {
      return ostrel::fail(MirvaneError::download(net::sha1_mismatch_text(wanted.url, wanted.sha1, *got)));
    }
  }
  auto index = metadata::asset_index::parse_asset_index(*body);
  if (!index) return ostrel::fail(MirvaneError::http("error decoding response body"));
  if (auto w = write_json_file(path, metadata::asset_index::serialize_asset_index(*index)); !w)
    return ostrel::fail(std::move(w).error());
  return std::move(*index);
}

}  // namespace

ostrel::Result<metadata::asset_index::AssetIndex, MirvaneError> obtain_asset_index(const InstallContext& ctx,
                                                                        const metadata::version_json::VersionMeta& profile) {
  const std::string file_name = profile.asset_index.id + ".json";
  auto path = ostrel::checked_join(ctx.config.root_dir / "assets" / "indexes", file_name);
  if (!path) return ostrel::fail(path_escape_error(path.error(), "asset index id"));

  return read_or_fetch(*path, &metadata::asset_index::parse_asset_index_str,
                       [&] { return fetch_asset_index(ctx, profile.asset_index, *path); });
}

}  // namespace mirvane::install
