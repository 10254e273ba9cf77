// Bridges the configuration to the embedded asset table.
#include "config/app_config.h"
#include "assets/asset_table.h"

namespace ostrel::config {

std::optional<ServedFile> serve_embedded_asset(std::string_view url_path) {
  auto served = ostrel::assets::serve_request(url_path);
  if (!served) return std::nullopt;
  return ServedFile{std::move(served->bytes), std::move(served->content_type)};
}

}  // namespace ostrel::config
