// Argument entries as loader profiles read them: from a value tree instead of the text. Both paths
// go through the same Element reader, so they must agree entry for entry.
#include <gtest/gtest.h>

#include "mirvane/json/json.h"
#include "mirvane/metadata/arguments.h"

namespace {

namespace json = mirvane::json;
namespace vj = mirvane::metadata::version_json;

// Every failing row expects this one text, whatever part of the entry failed to match. It carries
// no position because the helpers compare .message rather than display().
constexpr std::string_view kMismatch = "data did not match any variant of untagged enum Element";

// Turns one reader outcome into a single comparable string: the written element on success, or the
// bare error message on failure.
std::string outcome(bool ok, const vj::Element& e, const json::JsonError& err) {
  return ok ? json::write_json(e) : err.message;
}

// Path one reads the element directly from the text.
std::string from_text(std::string_view input) {
  auto r = json::parse_json_text<vj::Element>(input);
  return r ? json::write_json(*r) : r.error().message;
}

// Members in input order, repeated keys kept (as the entry reader buffers an entry).
std::string from_buffered_tree(std::string_view input) {
  json::Reader reader(input, json::Input::Text);
  json::Value tree;
  EXPECT_TRUE(reader.buffer(tree)) << reader.error().display();
  json::TreeReader t;
  vj::Element e;
  const bool ok = json_read(t, tree, e);
  return outcome(ok, e, t.error());
}

// Path three parses into a value with parse_value_text and converts it with from_value.
std::string from_parsed_value(std::string_view input) {
  auto tree = json::parse_value_text(input);
  EXPECT_TRUE(tree) << tree.error().display();
  auto r = json::from_value<vj::Element>(*tree);
  return r ? json::write_json(*r) : r.error().message;
}

// Every row must give the same result on each path. The rows show that a rule may be an array only
// with three positions, and that an action given as a one-key object holding null reads as the
// text. An action in other letter case or an unknown os name fails the whole entry. An empty os is
// kept and a null os is dropped. features writes the five flags it did not receive as null and
// drops an unknown key. A bare text is an entry, but a list of texts or a number is not.
TEST(LoaderArgumentEntries, TreeAndTextReadersAgree) {
  struct Row {
    const char* input;
    std::string_view expected;
    bool repeats_a_key = false;  // a parsed value has already dropped the repeat
  };
  const Row rows[] = {
      {R"({"rules":[{"action":"allow","os":{"name":"osx"}}],"value":["a","b"]})",
       R"({"rules":[{"action":"allow","os":{"name":"osx"}}],"value":["a","b"]})"},
      {R"({"value":"x","rules":[]})", R"({"rules":[],"value":"x"})"},
      {R"({"rules":[["allow",null,null]],"value":"x"})", R"({"rules":[{"action":"allow"}],"value":"x"})"},
      {R"({"rules":[["allow",null]],"value":"x"})", kMismatch},
      {R"({"rules":[{"action":{"disallow":null}}],"value":"x"})", R"({"rules":[{"action":"disallow"}],"value":"x"})"},
      {R"({"rules":[{"action":{"disallow":true}}],"value":"x"})", kMismatch},
      {R"({"rules":[{"action":{"disallow":null,"allow":null}}],"value":"x"})", kMismatch},
      {R"({"rules":[{"action":"Allow"}],"value":"x"})", kMismatch},
      {R"({"rules":[{"action":0}],"value":"x"})", kMismatch},
      {R"({"rules":[{"action":null}],"value":"x"})", kMismatch},
      {R"({"rules":[{"action":"allow","os":{"name":"macos"}}],"value":"x"})", kMismatch},
      {R"({"rules":[{"action":"allow","os":{}}],"value":"x"})", R"({"rules":[{"action":"allow","os":{}}],"value":"x"})"},
      {R"({"rules":[{"action":"allow","os":null}],"value":"x"})", R"({"rules":[{"action":"allow"}],"value":"x"})"},
      {R"({"rules":[{"action":"allow","os":null,"os":{}}],"value":"x"})", kMismatch, true},
      {R"({"rules":[],"value":"x","rules":[]})", kMismatch, true},
      {R"({"rules":[{"action":"allow","features":{"isDemoUser":true,"other":[1]}}],"value":"x"})",
       R"({"rules":[{"action":"allow","features":{"isDemoUser":true,"hasCustomResolution":null,)"
       R"("hasQuickPlaysSupport":null,"isQuickPlaySingleplayer":null,"isQuickPlayMultiplayer":null,)"
       R"("isQuickPlayRealms":null}}],"value":"x"})"},
      {R"({"rules":[{"action":"allow","features":{"isDemoUser":"true"}}],"value":"x"})", kMismatch},
      {R"({"x":{"deep":[1]},"rules":[{"y":1,"action":"allow","os":{"z":2,"arch":"x86"}}],"value":"v"})",
       R"({"rules":[{"action":"allow","os":{"arch":"x86"}}],"value":"v"})"},
      {R"([[],["a"]])", R"({"rules":[],"value":["a"]})"},
      {R"([[],"a",null])", kMismatch},
      {R"("--fml.neoForgeVersion")", R"("--fml.neoForgeVersion")"},
      {R"(["a","b"])", kMismatch},
      {"7", kMismatch},
  };
  // SCOPED_TRACE puts the row's input into every failure report, so a mismatch on any path names
  // the row that caused it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(from_text(row.input), row.expected);
    EXPECT_EQ(from_buffered_tree(row.input), row.expected);
    if (!row.repeats_a_key) {
      EXPECT_EQ(from_parsed_value(row.input), row.expected);
    }
  }
}

}  // namespace
