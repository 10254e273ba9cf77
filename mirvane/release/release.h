// The launcher's release records: the latest release of a repository as the release API answers
// it, cut down to the members the front end reads, and written back to it in that shape.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/json/json.h"

namespace mirvane::release {

// Record "ReleaseAsset": one downloadable file of a release.
struct ReleaseAsset {
  std::string name;                  // "name"
  std::string browser_download_url;  // "browser_download_url"
  std::uint64_t size = 0;            // "size"

  friend bool operator==(const ReleaseAsset&, const ReleaseAsset&) = default;
};
MIRVANE_JSON_RECORD(ReleaseAsset)

// Record "GitHubRelease": the latest release. Other members of the answer are dropped.
struct GitHubRelease {
  std::string tag_name;              // "tag_name"
  std::string name;                  // "name" (null refused)
  std::optional<std::string> body;   // "body", written as null when absent
  std::string published_at;          // "published_at", never read as a date
  std::vector<ReleaseAsset> assets;  // "assets", may be empty

  friend bool operator==(const GitHubRelease&, const GitHubRelease&) = default;
};
MIRVANE_JSON_RECORD(GitHubRelease)

// Reads the API's answer (object form, or the array form with the members in table order).
json::JsonResult<GitHubRelease> read_release(std::string_view bytes);

// Compact JSON: tag_name, name, body, published_at, assets (name, browser_download_url, size).
std::string write_release(const GitHubRelease& release);

}  // namespace mirvane::release
