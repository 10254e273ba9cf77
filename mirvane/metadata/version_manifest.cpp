/*
 * Binds the version manifest records to their JSON keys, offers a lookup by version id and parses
 * the downloaded manifest bytes. The profile address of a found entry is its `url`.
 */
#include "mirvane/metadata/version_manifest.h"

#include "mirvane/json/record.h"

namespace mirvane::metadata::version_manifest {

// Both members are required, so a manifest without either one fails to parse even though the
// values go unused.
MIRVANE_JSON_RECORD_DEFINE(Latest, "Latest",
                           required("release", &Latest::release),
                           required("snapshot", &Latest::snapshot))

MIRVANE_JSON_RECORD_DEFINE(Version, "Version",
                           required("id", &Version::id),
                           required("type", &Version::type),
                           required("url", &Version::url),
                           required("time", &Version::time),
                           required("releaseTime", &Version::release_time))

MIRVANE_JSON_RECORD_DEFINE(VersionManifest, "VersionManifest",
                           required("latest", &VersionManifest::latest),
                           required("versions", &VersionManifest::versions))

const Version* VersionManifest::find(std::string_view id) const {
  // This is a linear scan in manifest order. With duplicate ids, the earliest entry wins.
  for (const Version& v : versions) {
    if (v.id == id) return &v;
  }
  // Reached for an unknown id and for an empty version list alike.
  return nullptr;
}

json::JsonResult<VersionManifest> parse_version_manifest(std::string_view bytes) {
  // An unknown "type" string is among the inputs that can make the parse fail, since VersionType
  // accepts only its four spellings.
  return json::parse_json<VersionManifest>(bytes);
}

}  // namespace mirvane::metadata::version_manifest
