/*
 * Binds the release records to their JSON member names; read_release and write_release run the
 * generic JSON parser and writer on GitHubRelease.
 */
#include "mirvane/release/release.h"

#include "mirvane/json/record.h"

namespace mirvane::release {

// Members marked required must be present when reading; "body" may be absent and is then written
// as null.
MIRVANE_JSON_RECORD_DEFINE(ReleaseAsset, "ReleaseAsset",
                           required("name", &ReleaseAsset::name),
                           required("browser_download_url", &ReleaseAsset::browser_download_url),
                           required("size", &ReleaseAsset::size))

MIRVANE_JSON_RECORD_DEFINE(GitHubRelease, "GitHubRelease",
                           required("tag_name", &GitHubRelease::tag_name),
                           required("name", &GitHubRelease::name),
                           optional("body", &GitHubRelease::body, write_null),
                           required("published_at", &GitHubRelease::published_at),
                           required("assets", &GitHubRelease::assets))

json::JsonResult<GitHubRelease> read_release(std::string_view bytes) { return json::parse_json<GitHubRelease>(bytes); }

std::string write_release(const GitHubRelease& release) { return json::write_json(release); }

}  // namespace mirvane::release
