/*
 * Binds SettingsConfig to JSON with one optional "path" member, and exposes text parsing and
 * pretty writing of it through the JSON library.
 */
#include "src/layout/pointer_file.h"

#include "mirvane/json/record.h"

namespace ostrel::layout {

MIRVANE_JSON_RECORD_DEFINE(SettingsConfig, "SettingsConfig", optional("path", &SettingsConfig::path))

mirvane::json::JsonResult<SettingsConfig> deserialize_settings_config(std::string_view text) {
  return mirvane::json::parse_json_text<SettingsConfig>(text);
}

std::string serialize_settings_config_pretty(const SettingsConfig& config) {
  return mirvane::json::write_json_pretty(config);
}

}  // namespace ostrel::layout
