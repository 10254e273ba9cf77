// The asset operations on the table compiled into the program. Kept apart from asset_table.cpp so
// that code using only the building blocks (the generator, tests) needs no generated table.
#include "assets/asset_table.h"

namespace ostrel::assets {

std::optional<std::string> get_by_path(std::string_view key) { return embedded_table().get_by_path(key); }

std::optional<ServedAsset> serve_request(std::string_view url_path) { return embedded_table().serve_request(url_path); }

std::vector<std::string> script_hashes(std::string_view page_path) { return embedded_table().script_hashes(page_path); }

}  // namespace ostrel::assets
