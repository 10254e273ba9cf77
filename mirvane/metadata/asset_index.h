// The asset index: every asset object of a game version by name, with two flags asking for
// extra copies under the objects' names. Read from downloaded bytes or stored text; the stored
// file is the compact written form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mirvane/json/json.h"

namespace mirvane::metadata::asset_index {

// Record "File": one asset object.
struct File {
  std::string hash;        // "hash": SHA-1 as hexadecimal text (not checked)
  std::uint64_t size = 0;  // "size"

  friend bool operator==(const File&, const File&) = default;
};
MIRVANE_JSON_RECORD(File)

// Record "AssetIndex". The flags are three-valued: unset (left out when written), false, true.
struct AssetIndex {
  std::unordered_map<std::string, File> objects;  // "objects": name -> object, no order
  std::optional<bool> virtual_;                   // "virtual"
  std::optional<bool> map_to_resources;           // "map_to_resources"

  friend bool operator==(const AssetIndex&, const AssetIndex&) = default;
};
MIRVANE_JSON_RECORD(AssetIndex)

json::JsonResult<AssetIndex> parse_asset_index(std::string_view bytes);
json::JsonResult<AssetIndex> parse_asset_index_str(std::string_view text);
// The compact JSON of the stored index (objects in the map's own order).
std::string serialize_asset_index(const AssetIndex& index);
// The compact JSON of one object.
inline std::string serialize_asset_object(const File& file) { return json::write_json(file); }

}  // namespace mirvane::metadata::asset_index
