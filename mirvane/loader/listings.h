// The Fabric and Quilt metadata services' listings, as records: the loader list
// ("versions/loader") and the game version list ("versions/game"), read from downloaded bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/json/json.h"

namespace mirvane::loader_json {

// The "separator" of a loader entry: "+build." or "."; read and kept, never used.
enum class LoaderSeparator { Build, Dot };
MIRVANE_JSON_ENUM(LoaderSeparator, "+build.", ".")

// Record "FabricLoader": one entry of the Fabric loader list; every member required.
struct FabricLoader {
  LoaderSeparator separator = LoaderSeparator::Build;  // "separator"
  std::int64_t build = 0;                              // "build"
  std::string maven;                                   // "maven"
  std::string version;                                 // "version": matched against the loader version
  bool stable = false;                                 // "stable"

  friend bool operator==(const FabricLoader&, const FabricLoader&) = default;
};
MIRVANE_JSON_RECORD(FabricLoader)

// Record "QuiltLoader": one entry of the Quilt loader list (a "stable" key is skipped).
struct QuiltLoader {
  LoaderSeparator separator = LoaderSeparator::Build;  // "separator"
  std::int64_t build = 0;                              // "build"
  std::string maven;                                   // "maven"
  std::string version;                                 // "version"

  friend bool operator==(const QuiltLoader&, const QuiltLoader&) = default;
};
MIRVANE_JSON_RECORD(QuiltLoader)

// Record "Version": one entry of a Fabric or Quilt game version list.
struct Version {
  std::string version;  // "version": matched against the vanilla profile's id
  bool stable = false;  // "stable"

  friend bool operator==(const Version&, const Version&) = default;
};
MIRVANE_JSON_RECORD(Version)

// Readers at the reader's position and compact writers.
inline bool deserialize_fabric_loader(json::Reader& r, FabricLoader& out) { return json_read(r, out); }
inline bool deserialize_quilt_loader(json::Reader& r, QuiltLoader& out) { return json_read(r, out); }
inline bool deserialize_game_version(json::Reader& r, Version& out) { return json_read(r, out); }

// Whole response bodies (bytes): a JSON array of entries in document order, then only white
// space. Both services' game lists read with parse_game_version_list.
json::JsonResult<std::vector<FabricLoader>> parse_fabric_loader_list(std::string_view bytes);
json::JsonResult<std::vector<QuiltLoader>> parse_quilt_loader_list(std::string_view bytes);
json::JsonResult<std::vector<Version>> parse_game_version_list(std::string_view bytes);

}  // namespace mirvane::loader_json
