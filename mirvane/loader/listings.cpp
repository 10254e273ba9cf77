/*
 * Reads the loader and game version listings as JSON arrays of records. The three record
 * descriptions below fix each record's keys, and each parse function hands the whole downloaded
 * body to the generic JSON reader as a vector of that record.
 */
#include "mirvane/loader/listings.h"

#include "mirvane/json/record.h"

namespace mirvane::loader_json {

// Every key is required, so one Fabric entry that lacks "stable" makes the whole list fail to
// read.
MIRVANE_JSON_RECORD_DEFINE(FabricLoader, "FabricLoader",
                           required("separator", &FabricLoader::separator),
                           required("build", &FabricLoader::build),
                           required("maven", &FabricLoader::maven),
                           required("version", &FabricLoader::version),
                           required("stable", &FabricLoader::stable))

MIRVANE_JSON_RECORD_DEFINE(QuiltLoader, "QuiltLoader",
                           required("separator", &QuiltLoader::separator),
                           required("build", &QuiltLoader::build),
                           required("maven", &QuiltLoader::maven),
                           required("version", &QuiltLoader::version))

MIRVANE_JSON_RECORD_DEFINE(Version, "Version",
                           required("version", &Version::version),
                           required("stable", &Version::stable))

json::JsonResult<std::vector<FabricLoader>> parse_fabric_loader_list(std::string_view bytes) {
  return json::parse_json<std::vector<FabricLoader>>(bytes);
}

json::JsonResult<std::vector<QuiltLoader>> parse_quilt_loader_list(std::string_view bytes) {
  // QuiltLoader lists no "stable" member, so that key in a Quilt entry is skipped as unknown
  // rather than refused.
  return json::parse_json<std::vector<QuiltLoader>>(bytes);
}

json::JsonResult<std::vector<Version>> parse_game_version_list(std::string_view bytes) {
  return json::parse_json<std::vector<Version>>(bytes);
}

}  // namespace mirvane::loader_json
