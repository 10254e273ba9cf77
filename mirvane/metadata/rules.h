// Rules: the platform conditions that gate libraries and conditional launch arguments, and
// their evaluation for one host platform.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/json/json.h"
#include "platform/host_platform.h"

namespace mirvane::metadata::version_json {

enum class RuleAction { Allow, Disallow };
MIRVANE_JSON_ENUM(RuleAction, "allow", "disallow")

enum class OsName { Linux, Osx, OsxArm64, Windows, LinuxArm64, LinuxArm32 };
MIRVANE_JSON_ENUM(OsName, "linux", "osx", "osx-arm64", "windows", "linux-arm64", "linux-arm32")

// Record "Os": both members optional and left out when absent.
struct Os {
  std::optional<OsName> name;       // "name"
  std::optional<std::string> arch;  // "arch", free text

  friend bool operator==(const Os&, const Os&) = default;
};
MIRVANE_JSON_RECORD(Os)

// Record "Features": six optional flags, always written (an absent flag as null). They are
// carried with the rule; the evaluation does not consult them.
struct Features {
  std::optional<bool> is_demo_user;                 // "isDemoUser"
  std::optional<bool> has_custom_resolution;        // "hasCustomResolution"
  std::optional<bool> has_quick_plays_support;      // "hasQuickPlaysSupport"
  std::optional<bool> is_quick_play_singleplayer;   // "isQuickPlaySingleplayer"
  std::optional<bool> is_quick_play_multiplayer;    // "isQuickPlayMultiplayer"
  std::optional<bool> is_quick_play_realms;         // "isQuickPlayRealms"

  friend bool operator==(const Features&, const Features&) = default;
};
MIRVANE_JSON_RECORD(Features)

// Record "Rule": the action and its optional conditions (left out when absent).
struct Rule {
  RuleAction action = RuleAction::Allow;  // "action"
  std::optional<Os> os;                   // "os"
  std::optional<Features> features;       // "features"

  friend bool operator==(const Rule&, const Rule&) = default;
};
MIRVANE_JSON_RECORD(Rule)

// Member index of a features key (0 to 5 in the order above), or none for any other key (its
// value is skipped).
std::optional<std::size_t> features_field_key(std::string_view key);

// Readers at the reader's position (object or array form, from bytes or text) and compact
// writers.
inline bool deserialize_rule(json::Reader& r, Rule& out) { return json_read(r, out); }
inline bool deserialize_os(json::Reader& r, Os& out) { return json_read(r, out); }
inline bool deserialize_features(json::Reader& r, Features& out) { return json_read(r, out); }
inline std::string serialize_rule(const Rule& v) { return json::write_json(v); }
inline std::string serialize_os(const Os& v) { return json::write_json(v); }
inline std::string serialize_features(const Features& v) { return json::write_json(v); }

// The same records read from a value (a loader profile's buffered argument entry).
inline bool read_rule_list_content(json::TreeReader& r, const json::Value& v, std::vector<Rule>& out) {
  return json::json_read(r, v, out);
}
inline bool read_rule_content(json::TreeReader& r, const json::Value& v, Rule& out) {
  return json_read(r, v, out);
}
inline bool read_rule_action_content(json::TreeReader& r, const json::Value& v, RuleAction& out) {
  return json::json_read(r, v, out);
}
inline bool read_os_content(json::TreeReader& r, const json::Value& v, Os& out) { return json_read(r, v, out); }
inline bool read_os_name_content(json::TreeReader& r, const json::Value& v, OsName& out) {
  return json::json_read(r, v, out);
}
inline bool read_features_content(json::TreeReader& r, const json::Value& v, Features& out) {
  return json_read(r, v, out);
}

// Whether a rule applies on `host`: it has no os, or every condition its os gives holds
// (name equal to the host's rule os name, arch equal to the host's rule arch, byte for byte).
bool rule_applies(const Rule& rule, const ostrel::HostPlatform& host);

// Whether a list of rules admits `host`. An empty list admits. Otherwise the answer starts as
// refused and every rule that applies sets it to its action, so the last applicable rule decides.
bool evaluate_rules(std::span<const Rule> rules, const ostrel::HostPlatform& host);

// The same for a library's optional list: an absent list admits.
bool evaluate_optional_rules(const std::optional<std::vector<Rule>>& rules,
                             const ostrel::HostPlatform& host);

}  // namespace mirvane::metadata::version_json
