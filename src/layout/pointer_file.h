// The pointer file "settings.json" in the launcher folder: {"path": root}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mirvane/json/json.h"

namespace ostrel::layout {

struct SettingsConfig {
  std::optional<std::string> path;  // "path": the root directory; absent or null: none
};
MIRVANE_JSON_RECORD(SettingsConfig)

// Reads the pointer file's text (object form, or an array of exactly the path or null).
mirvane::json::JsonResult<SettingsConfig> deserialize_settings_config(std::string_view text);

// The file's written form: "{\n  \"path\": \"...\"\n}", with no line break at the end.
std::string serialize_settings_config_pretty(const SettingsConfig& config);

}  // namespace ostrel::layout
