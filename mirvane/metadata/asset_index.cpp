/*
 * Binds the asset index records to their JSON keys and wraps the generic parser and the compact
 * writer for them.
 */
#include "mirvane/metadata/asset_index.h"

#include "mirvane/json/record.h"

namespace mirvane::metadata::asset_index {

MIRVANE_JSON_RECORD_DEFINE(File, "File",
                           required("hash", &File::hash),
                           required("size", &File::size))

MIRVANE_JSON_RECORD_DEFINE(AssetIndex, "AssetIndex",
                           required("objects", &AssetIndex::objects),
                           optional("virtual", &AssetIndex::virtual_),
                           optional("map_to_resources", &AssetIndex::map_to_resources))

json::JsonResult<AssetIndex> parse_asset_index(std::string_view bytes) {
  // This reads downloaded bytes; stored text is read by parse_asset_index_str instead.
  return json::parse_json<AssetIndex>(bytes);
}

json::JsonResult<AssetIndex> parse_asset_index_str(std::string_view text) {
  return json::parse_json_text<AssetIndex>(text);
}

// Unset flags are left out and objects follow the map's iteration order, so two equal indexes need
// not produce identical text.
std::string serialize_asset_index(const AssetIndex& index) { return json::write_json(index); }

}  // namespace mirvane::metadata::asset_index
