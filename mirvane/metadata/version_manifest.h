// The game's version manifest: its published versions with the address of each profile.
// Only read, from downloaded bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mirvane/json/json.h"

namespace mirvane::metadata::version_manifest {

enum class VersionType { OldAlpha, OldBeta, Release, Snapshot };
MIRVANE_JSON_ENUM(VersionType, "old_alpha", "old_beta", "release", "snapshot")

// Record "Latest": read and checked, not used.
struct Latest {
  std::string release;   // "release"
  std::string snapshot;  // "snapshot"

  friend bool operator==(const Latest&, const Latest&) = default;
};
MIRVANE_JSON_RECORD(Latest)

// Record "Version": one manifest entry.
struct Version {
  std::string id;                            // "id"
  VersionType type = VersionType::Release;   // "type"
  std::string url;                           // "url": the version profile's address
  std::string time;                          // "time", text
  std::string release_time;                  // "releaseTime", text

  friend bool operator==(const Version&, const Version&) = default;
};
MIRVANE_JSON_RECORD(Version)

// Record "VersionManifest".
struct VersionManifest {
  Latest latest;                  // "latest"
  std::vector<Version> versions;  // "versions", in the manifest's order

  // The first entry whose id equals `id` byte for byte, or nullptr.
  const Version* find(std::string_view id) const;

  friend bool operator==(const VersionManifest&, const VersionManifest&) = default;
};
MIRVANE_JSON_RECORD(VersionManifest)

// Readers at the reader's position of a manifest's parts.
inline bool deserialize_latest(json::Reader& r, Latest& out) { return json_read(r, out); }
inline bool deserialize_version_manifest_entry(json::Reader& r, Version& out) { return json_read(r, out); }
inline bool read_version_type(json::Reader& r, VersionType& out) { return json::json_read(r, out); }

// Reads the manifest from downloaded bytes.
json::JsonResult<VersionManifest> parse_version_manifest(std::string_view bytes);

}  // namespace mirvane::metadata::version_manifest
