/*
 * Checks the rule evaluator against a table of rule lists, each with the answer expected on a
 * linux and on a windows platform. It also checks how Rule, Os and Features records are read and
 * written. Each table row is read from JSON text by rules_of and passed to both evaluate_rules and
 * evaluate_optional_rules, which must give the same answer whenever a list is present. The
 * absent-list case is tested on its own. Record rows go through run_cases and check<T>, so each
 * input is read from bytes and from text, and its written form is read back.
 */
#include <gtest/gtest.h>

#include "mirvane/metadata/rules.h"
#include "record_check.h"

namespace {

using metadata_test::check;
using mirvane::metadata::version_json::evaluate_optional_rules;
using mirvane::metadata::version_json::evaluate_rules;
using mirvane::metadata::version_json::Features;
using mirvane::metadata::version_json::Os;
using mirvane::metadata::version_json::Rule;

// Reads a rule list from JSON text. On a read error it fails an expectation showing the error's
// display text and returns an empty list, so the row still runs; an empty list admits on both
// platforms.
std::vector<Rule> rules_of(std::string_view json) {
  auto r = mirvane::json::parse_json_text<std::vector<Rule>>(json);
  EXPECT_TRUE(r) << r.error().display();
  return r ? *r : std::vector<Rule>{};
}

// The last rule that applies decides; a rule applies when it has no os or every condition of its
// os holds for the platform. Rows marked "was" differ from the walk that stopped at the first
// matching allow or at the first disallow with an os, which answered wrongly for them.
TEST(RuleEvaluation, DecidesForLinuxAndWindows) {
  // One table row: the rule list as JSON text and the answer expected on linux and on windows.
  struct Row {
    const char* rules;
    bool linux;
    bool windows;
  };
  // Traced: for allow then disallow with os windows, only the first rule applies on linux, giving
  // true, while on windows the second also applies and its disallow wins. Both platforms match
  // arch x86_64 but not x86, X86_64 or amd64, so arch compares exactly and case counts. An empty
  // os applies everywhere. Names like osx-arm64 match neither platform. A features member does not
  // stop a rule from applying: the features rows follow their action on both platforms.
  const Row rows[] = {
      {R"([])", true, true},
      {R"([{"action":"allow"}])", true, true},
      {R"([{"action":"disallow"}])", false, false},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"windows"}}])", true, false},  // was: windows true
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"linux"}}])", false, true},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", true, true},
      {R"([{"action":"disallow","os":{"name":"osx"}},{"action":"allow"}])", true, true},  // was: false
      {R"([{"action":"disallow","os":{"name":"osx","arch":"arm64"}},{"action":"allow"}])", true, true},
      {R"([{"action":"disallow","os":{"name":"windows"}},{"action":"allow"}])", true, true},  // was: windows false
      {R"([{"action":"allow","os":{"name":"windows"}},{"action":"disallow"}])", false, false},  // was: windows true
      {R"([{"action":"allow"},{"action":"disallow","os":{"arch":"x86_64"}}])", false, false},  // was: true
      {R"([{"action":"disallow","os":{"name":"windows"}}])", false, false},
      {R"([{"action":"allow","os":{"name":"osx"}}])", false, false},
      {R"([{"action":"allow","os":{"name":"windows"}}])", false, true},
      {R"([{"action":"allow","os":{"name":"linux"}}])", true, false},
      {R"([{"action":"allow","os":{"name":"windows","arch":"x86"}}])", false, false},
      {R"([{"action":"allow","os":{"name":"linux","arch":"x86_64"}}])", true, false},
      {R"([{"action":"allow","os":{"arch":"x86"}}])", false, false},
      {R"([{"action":"allow","os":{"arch":"x86_64"}}])", true, true},
      {R"([{"action":"allow","os":{"arch":"X86_64"}}])", false, false},
      {R"([{"action":"allow","os":{"arch":"amd64"}}])", false, false},
      {R"([{"action":"allow","os":{}}])", true, true},
      {R"([{"action":"allow","os":{"name":"osx"}},{"action":"allow","os":{"name":"windows"}}])", false, true},
      {R"([{"action":"allow","os":{"name":"osx-arm64"}}])", false, false},
      {R"([{"action":"allow","os":{"name":"linux-arm64"}}])", false, false},
      {R"([{"action":"allow","os":{"name":"linux-arm32"}}])", false, false},
      {R"([{"action":"allow","features":{"isDemoUser":true}}])", true, true},
      {R"([{"action":"disallow","features":{"isDemoUser":false}}])", false, false},
  };
  const auto linux = ostrel::linux_platform();
  const auto windows = ostrel::windows_platform();
  // Every row runs on both platforms with both evaluators; SCOPED_TRACE prints the rule text of a
  // failing row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rules);
    const auto rules = rules_of(row.rules);
    EXPECT_EQ(evaluate_rules(rules, linux), row.linux);
    EXPECT_EQ(evaluate_rules(rules, windows), row.windows);
    // Given a present list, evaluate_optional_rules must answer exactly as evaluate_rules does.
    EXPECT_EQ(evaluate_optional_rules(rules, linux), row.linux);
    EXPECT_EQ(evaluate_optional_rules(rules, windows), row.windows);
  }
}

// An absent list admits on both platforms. host_platform must report the rule os name linux and
// arch x86_64, so this test passes only where that holds.
TEST(RuleEvaluation, AbsentListAdmitsAndBuildPlatformIsLinux) {
  EXPECT_TRUE(evaluate_optional_rules(std::nullopt, ostrel::linux_platform()));
  EXPECT_TRUE(evaluate_optional_rules(std::nullopt, ostrel::windows_platform()));
  const auto host = ostrel::host_platform();
  EXPECT_EQ(host.rule_os_name, "linux");
  EXPECT_EQ(host.rule_arch, "x86_64");
  EXPECT_TRUE(evaluate_rules(rules_of(R"([{"action":"allow","os":{"name":"linux"}}])"), host));
}

// Each expected text is the written form after both reads agree, or the reader's error with line
// and column. Example: in {"action":"allow","os":null,"os":{}} the repeated key's closing quote is
// column 32. A null os or features reads as absent and is left out when written, but an empty os
// is kept. Keys are written in member order, which is why arch follows name. An array with one
// element per member also reads, and a short one is refused by count. Features writes all six
// flags, with absent ones as null.
TEST(RuleRecords, ReadAndWrite) {
  metadata_test::run_cases({
      {"null conditions are dropped", check<Rule>, R"({"action":"allow","os":null,"features":null})",
       R"({"action":"allow"})"},
      {"empty os kept", check<Rule>, R"({"action":"allow","os":{}})", R"({"action":"allow","os":{}})"},
      {"unknown keys skipped", check<Rule>,
       R"({"extra":[1,{"a":2}],"os":{"arch":"x86","name":"windows","x":null},"action":"disallow"})",
       R"({"action":"disallow","os":{"name":"windows","arch":"x86"}})"},
      {"array form", check<Rule>, R"(["allow",null,null])", R"({"action":"allow"})"},
      {"array form too short", check<Rule>, R"(["allow"])",
       "invalid length 1, expected struct Rule with 3 elements at line 1 column 9"},
      {"action as one-key object", check<Rule>, R"({"action":{"disallow":null}})",
       R"({"action":"disallow"})"},
      {"action in capitals", check<Rule>, R"({"action":"ALLOW"})",
       "unknown variant `ALLOW`, expected `allow` or `disallow` at line 1 column 17"},
      {"action as a number", check<Rule>, R"({"action":0})", "expected value at line 1 column 11"},
      {"missing action", check<Rule>, R"({"os":{}})", "missing field `action` at line 1 column 9"},
      {"repeated os after null", check<Rule>, R"({"action":"allow","os":null,"os":{}})",
       "duplicate field `os` at line 1 column 32"},
      {"a text is no rule", check<Rule>, R"("allow")",
       "invalid type: string \"allow\", expected struct Rule at line 1 column 7"},
      {"os name in capitals", check<Os>, R"({"name":"Windows"})",
       "unknown variant `Windows`, expected one of `linux`, `osx`, `osx-arm64`, `windows`, "
       "`linux-arm64`, `linux-arm32` at line 1 column 17"},
      {"os names", check<Os>, R"(["osx-arm64","arm64"])", R"({"name":"osx-arm64","arch":"arm64"})"},
      {"os arch not a text", check<Os>, R"({"arch":5})",
       "invalid type: integer `5`, expected a string at line 1 column 9"},
      {"os array too short", check<Os>, R"(["linux"])",
       "invalid length 1, expected struct Os with 2 elements at line 1 column 9"},
      {"os repeated name", check<Os>, R"({"name":"osx","name":"osx"})",
       "duplicate field `name` at line 1 column 20"},
      {"features: one flag, all six written", check<Features>, R"({"isDemoUser":true})",
       R"({"isDemoUser":true,"hasCustomResolution":null,"hasQuickPlaysSupport":null,)"
       R"("isQuickPlaySingleplayer":null,"isQuickPlayMultiplayer":null,"isQuickPlayRealms":null})"},
      {"features: snake_case keys name no flag", check<Features>,
       R"({"is_demo_user":true,"has_custom_resolution":true})",
       R"({"isDemoUser":null,"hasCustomResolution":null,"hasQuickPlaysSupport":null,)"
       R"("isQuickPlaySingleplayer":null,"isQuickPlayMultiplayer":null,"isQuickPlayRealms":null})"},
      {"features: array form", check<Features>, R"([null,false,null,null,null,true])",
       R"({"isDemoUser":null,"hasCustomResolution":false,"hasQuickPlaysSupport":null,)"
       R"("isQuickPlaySingleplayer":null,"isQuickPlayMultiplayer":null,"isQuickPlayRealms":true})"},
      {"features: array too short", check<Features>, R"([null,null,null,null,null])",
       "invalid length 5, expected struct Features with 6 elements at line 1 column 26"},
      {"features: flag as text", check<Features>, R"({"isDemoUser":"true"})",
       "invalid type: string \"true\", expected a boolean at line 1 column 20"},
      {"features: repeated flag", check<Features>, R"({"isQuickPlayRealms":null,"isQuickPlayRealms":true})",
       "duplicate field `isQuickPlayRealms` at line 1 column 45"},
  });
}

}  // namespace
