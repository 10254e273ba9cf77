/*
 * Binds the rule records to their JSON keys and evaluates rule lists against one host.
 * rule_applies checks a single rule's os conditions. evaluate_rules folds a list so that the last
 * applicable rule wins. evaluate_optional_rules adds the case of a missing list.
 * features_field_key exposes the Features shape.
 */
#include "mirvane/metadata/rules.h"

#include "mirvane/json/record.h"

namespace mirvane::metadata::version_json {

MIRVANE_JSON_RECORD_DEFINE(Os, "Os",
                           optional("name", &Os::name),
                           optional("arch", &Os::arch))

MIRVANE_JSON_RECORD_DEFINE(Features, "Features",
                           optional("isDemoUser", &Features::is_demo_user, write_null),
                           optional("hasCustomResolution", &Features::has_custom_resolution, write_null),
                           optional("hasQuickPlaysSupport", &Features::has_quick_plays_support, write_null),
                           optional("isQuickPlaySingleplayer", &Features::is_quick_play_singleplayer,
                                    write_null),
                           optional("isQuickPlayMultiplayer", &Features::is_quick_play_multiplayer,
                                    write_null),
                           optional("isQuickPlayRealms", &Features::is_quick_play_realms, write_null))

MIRVANE_JSON_RECORD_DEFINE(Rule, "Rule",
                           required("action", &Rule::action),
                           optional("os", &Rule::os),
                           optional("features", &Rule::features))

std::optional<std::size_t> features_field_key(std::string_view key) {
  const auto& shape = mirvane_json_record_of(static_cast<const Features*>(nullptr)).shape();
  const std::size_t i = shape.index_of(key);
  // index_of signals an unknown key by returning the member count, 6 here. Unlike the other
  // field-key functions, this one turns that sentinel into nullopt.
  if (i == shape.size()) return std::nullopt;
  return i;
}

bool rule_applies(const Rule& rule, const ostrel::HostPlatform& host) {
  // Only `os` is consulted, so a rule carrying only `features` applies on every host.
  if (!rule.os) return true;
  const Os& os = *rule.os;
  // The enum is compared by its JSON spelling. For example, OsName::OsxArm64 matches only a host
  // whose rule os name is "osx-arm64".
  if (os.name && json::enum_text(*os.name) != host.rule_os_name) return false;
  if (os.arch && *os.arch != host.rule_arch) return false;
  return true;
}

bool evaluate_rules(std::span<const Rule> rules, const ostrel::HostPlatform& host) {
  // An empty list admits, but a non-empty list in which no rule applies refuses. For example, the
  // single rule allow os=windows refuses on a linux host.
  if (rules.empty()) return true;
  bool admitted = false;
  for (const Rule& rule : rules) {
    // Example: [allow, disallow os=osx]. On osx the result goes true, then false, so the host is
    // refused. On linux only the first rule applies, so the result is true.
    if (rule_applies(rule, host)) admitted = rule.action == RuleAction::Allow;
  }
  return admitted;
}

bool evaluate_optional_rules(const std::optional<std::vector<Rule>>& rules,
                             const ostrel::HostPlatform& host) {
  // An absent list and a present empty list both admit; only a present, non-empty list can refuse.
  return !rules || evaluate_rules(*rules, host);
}

}  // namespace mirvane::metadata::version_json
