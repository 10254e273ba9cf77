// Records: object and array forms, presence, duplicates, enumerations, maps, untagged choices,
// reading from value trees, and the native-library records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirvane/json/json.h"
#include "tests/tools/record_registry.h"
#include "mirvane/metadata/natives.h"
#include "tests/json/outcome.h"
#include "tests/json/sample_records.h"

namespace {

using mirvane::json::Value;
using mirvane::metadata::version_json::Extract;
using mirvane::metadata::version_json::Natives;
using jtest::outcome;
using jtest::tree_outcome;

// One input and the exact text that outcome or tree_outcome gives for it.
struct Case {
  std::string input;
  std::string expected;
};

// Extract takes an object or a one-element array. A missing member is reported at the closing
// brace, and a duplicate at its key's closing quote: in `{"exclude":[],"exclude":[]}` that quote
// is byte 23. In array form, an element past the last member counts as trailing characters at its
// first byte, column 8 in `[["a"],1]`.
TEST(NativeRecords, ReadAndWrite) {
  const std::vector<Case> extract = {
      {"{}", "missing field `exclude` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct Extract with 1 element at line 1 column 2"},
      {"{\"exclude\":[],\"exclude\":[]}", "duplicate field `exclude` at line 1 column 23"},
      {"{\"exclude\":[\"a\"],\"other\":{\"x\":[1,2]}}", "{\"exclude\":[\"a\"]}"},
      {"[[\"a\"],1]", "trailing characters at line 1 column 8"},
      {"[[\"a\"],]", "trailing comma at line 1 column 8"},
      {"[[\"a\"]]", "{\"exclude\":[\"a\"]}"},
      {"{\"exclude\":[\"a\"]} x", "trailing characters at line 1 column 19"},
      {"{\"exclude\":[\"a\"]}  \n\n ", "{\"exclude\":[\"a\"]}"},
      {"null", "invalid type: null, expected struct Extract at line 1 column 4"},
      {"\"x\\\"y\"", "invalid type: string \"x\\\"y\", expected struct Extract at line 1 column 6"},
      {"{\"exclude\":5}", "invalid type: integer `5`, expected a sequence at line 1 column 12"},
      {"{\"exclude\":null}", "invalid type: null, expected a sequence at line 1 column 15"},
      {"{\"exclude\":[1]}", "invalid type: integer `1`, expected a string at line 1 column 13"},
      {"{\"exclude\":[\"META-INF/\",\"\",\"META-INF/\"]}",
       "{\"exclude\":[\"META-INF/\",\"\",\"META-INF/\"]}"},
      {"{\"exclude\":[\"a\\\\b\"]}", "{\"exclude\":[\"a\\\\b\"]}"},
      // The duplicate is reported when its key has been read, before its (broken) value.
      {"{\"exclude\":[], \"exclude\" : [1,", "duplicate field `exclude` at line 1 column 25"},
      // ... right after the key and its whitespace, whatever follows it.
      {"{\"exclude\":[\"a\"],\"exclude\"}", "duplicate field `exclude` at line 1 column 26"},
      {"{\"exclude\":[\"a\"],\"exclude\"  }", "duplicate field `exclude` at line 1 column 28"},
  };
  // The exclude list keeps repeats and empty strings as given.
  for (const auto& c : extract) EXPECT_EQ(outcome<Extract>(c.input), c.expected) << c.input;

  // Natives keys must match exactly, so other spellings are dropped like unknown keys, and null
  // reads as absent. The array form fills linux, linux-arm64, linux-arm32, osx and windows in that
  // order. That is also the order they are written in, whatever order they were read in.
  const std::vector<Case> natives = {
      {"{}", "{}"},
      {"{\"windows\":\"natives-windows\",\"Windows\":\"x\",\"osx-arm64\":\"y\"}",
       "{\"windows\":\"natives-windows\"}"},
      {"{\"windows\":null}", "{}"},
      {"[\"a\",null,null,null,\"b\"]", "{\"linux\":\"a\",\"windows\":\"b\"}"},
      {"[\"a\"]", "invalid length 1, expected struct Natives with 5 elements at line 1 column 5"},
      {"[null,null,null,null,null,null]", "trailing characters at line 1 column 27"},
      {"{\"osx\":1}", "invalid type: integer `1`, expected a string at line 1 column 8"},
      {"{\"linux\":null,\"linux\":\"x\"}", "duplicate field `linux` at line 1 column 21"},
      {"{\"osx\":\"o\",\"linux-arm32\":\"c\",\"linux-arm64\":\"b\",\"linux\":\"a\"}",
       "{\"linux\":\"a\",\"linux-arm64\":\"b\",\"linux-arm32\":\"c\",\"osx\":\"o\"}"},
  };
  // A sixth null counts as trailing characters at its first byte: the bracket, five nulls and five
  // commas fill 26 bytes, so it is column 27.
  for (const auto& c : natives) EXPECT_EQ(outcome<Natives>(c.input), c.expected) << c.input;

  // natives_field_key maps each of the five known keys to its position, and every other key, the
  // empty one included, to 5, one past the last.
  const std::vector<std::pair<std::string, std::size_t>> keys = {
      {"linux", 0}, {"linux-arm64", 1}, {"linux-arm32", 2}, {"osx", 3}, {"windows", 4},
      {"Windows", 5}, {"osx-arm64", 5}, {"", 5}};
  for (const auto& [k, i] : keys) EXPECT_EQ(mirvane::metadata::version_json::natives_field_key(k), i) << k;
}

// Sample is checked in object form for optional, alternate-key, required and defaulted members,
// then in its nine-element array form.
TEST(Records, PresenceAliasesAndArrayForm) {
  using jtest::Sample;
  // The written form of a Sample with only its required members and defaults: absent path is
  // written as null, absent note and inner are left out, enabled is true and sizes is empty.
  const std::string full =
      "{\"name\":\"n\",\"path\":null,\"tags\":[],\"action\":\"allow\",\"total\":7,\"enabled\":true,"
      "\"sizes\":{}}";
  // In array form the elements follow the order name, note, path, tags, action, inner, total,
  // enabled, sizes. Six elements stop before the required total and are refused at the closing
  // bracket, column 31. Seven are enough because enabled and sizes have defaults.
  const std::vector<Case> cases = {
      // Optional members: absent or null give absent; skipped or null when written.
      {"{\"total\":7,\"action\":\"allow\",\"tags\":[],\"name\":\"n\"}", full},
      {"{\"name\":\"n\",\"note\":null,\"path\":null,\"tags\":[],\"action\":\"allow\",\"inner\":null,"
       "\"total\":7}",
       full},
      // The second key reads the member; either key repeated is a duplicate of the main key.
      {"{\"name\":\"n\",\"tags\":[],\"action\":\"allow\",\"totalSize\":7}", full},
      {"{\"name\":\"n\",\"totalSize\":1,\"total\":2}", "duplicate field `total` at line 1 column 33"},
      {"{\"name\":\"n\",\"total\":1,\"totalSize\" :2}",
       "duplicate field `total` at line 1 column 34"},
      // Missing: the first required member in declaration order, after the closing brace.
      {"{\"total\":1} ", "missing field `name` at line 1 column 11"},
      {"{\"name\":\"n\",\"tags\":[],\"total\":1\n}", "missing field `action` at line 2 column 1"},
      // Defaulted members: a missing key takes the default, null is refused.
      {"{\"name\":\"n\",\"tags\":[],\"action\":\"allow\",\"total\":7,\"enabled\":null}",
       "invalid type: null, expected a boolean at line 1 column 63"},
      {"{\"name\":\"n\",\"note\":\"x\",\"path\":\"p\",\"tags\":[\"t\"],\"action\":{\"disallow\":null},"
       "\"inner\":{\"id\":\"i\",\"n\":-3},\"total\":7,\"enabled\":false,\"sizes\":{\"a\":1}}",
       "{\"name\":\"n\",\"note\":\"x\",\"path\":\"p\",\"tags\":[\"t\"],\"action\":\"disallow\","
       "\"inner\":{\"id\":\"i\",\"n\":-3},\"total\":7,\"enabled\":false,\"sizes\":{\"a\":1}}"},
      // Nested record faults keep their own positions.
      {"{\"inner\":{}}", "missing field `id` at line 1 column 11"},
      {"{\"inner\":[\"i\",1,2]}", "trailing characters at line 1 column 17"},
      // Array form: members in order; defaulted ones at the end may be left out.
      {"[\"n\",null,null,[],\"allow\",null,7]", full},
      {"[\"n\",null,null,[],\"allow\",null,7,false,{\"k\":2}]",
       "{\"name\":\"n\",\"path\":null,\"tags\":[],\"action\":\"allow\",\"total\":7,\"enabled\":false,"
       "\"sizes\":{\"k\":2}}"},
      {"[\"n\",null,null,[],\"allow\",null]",
       "invalid length 6, expected struct Sample with 9 elements at line 1 column 31"},
      {"[\"n\",null,null,[],\"allow\",null , 7 , true , {} , 1]",
       "trailing characters at line 1 column 50"},
      {"[\"n\",null,null,[],\"allow\",null,7,]", "trailing comma at line 1 column 34"},
      {"[\"n\" \"x\"]", "expected `,` or `]` at line 1 column 6"},
      {"[\"n\",", "EOF while parsing a value at line 1 column 5"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"{\"name\":\"n\"", "EOF while parsing an object at line 1 column 11"},
  };
  // A missing required member is placed at the closing brace: `{"total":1} ` reports name at
  // column 11, since reading stops before the space after it.
  for (const auto& c : cases) EXPECT_EQ(outcome<Sample>(c.input), c.expected) << c.input;

  // What is written reads back to the same record.
  Sample s;
  // The name holds a quote, a backslash, a slash and a newline, so each escape must survive the
  // round trip.
  s.name = "q\"\\/\n";
  // An empty note stays present and must not read back as absent.
  s.note = "";
  s.tags = {"a", "b"};
  s.action = jtest::Action::Disallow;
  s.inner = jtest::Inner{"id", std::nullopt};
  // The u64 maximum must be written as an integer, not a float, to read back equal.
  s.total = 18446744073709551615u;
  s.enabled = true;
  s.sizes = {{"x", -1}, {"y", 2}};
  auto back = mirvane::json::parse_json<Sample>(mirvane::json::write_json(s));
  ASSERT_TRUE(back.ok()) << back.error().display();
  EXPECT_EQ(*back, s);
}

// An enumeration reads from a string or from an object with exactly one key whose value is null.
// Names match case by case, and any other shape fails as `expected value` at its first byte.
TEST(Records, EnumerationsAndMaps) {
  const std::vector<Case> action = {
      {"\"allow\"", "\"allow\""},
      {"{\"disallow\":null}", "\"disallow\""},
      {" { \"allow\" : null } ", "\"allow\""},
      {"\"deny\"", "unknown variant `deny`, expected `allow` or `disallow` at line 1 column 6"},
      {"\"Allow\"", "unknown variant `Allow`, expected `allow` or `disallow` at line 1 column 7"},
      {"{\"deny\":null}", "unknown variant `deny`, expected `allow` or `disallow` at line 1 column 7"},
      {"{\"allow\":5}", "invalid type: integer `5`, expected unit at line 1 column 10"},
      {"{\"allow\":null,\"x\":1}", "expected value at line 1 column 14"},
      {"{}", "expected value at line 1 column 2"},
      {"0", "expected value at line 1 column 1"},
      {"null", "expected value at line 1 column 1"},
      {"[\"allow\"]", "expected value at line 1 column 1"},
      {"true", "expected value at line 1 column 1"},
  };
  // An extra key after the variant fails at its comma, column 14 in `{"allow":null,"x":1}`.
  for (const auto& c : action) EXPECT_EQ(outcome<jtest::Action>(c.input), c.expected) << c.input;
  // The list of variants is phrased by count: one name alone, two joined by `or`, three or more
  // after `one of`.
  EXPECT_EQ(outcome<jtest::Color>("\"pink\""),
            "unknown variant `pink`, expected one of `red`, `green`, `blue` at line 1 column 6");
  EXPECT_EQ(outcome<jtest::Solo>("\"two\""), "unknown variant `two`, expected `only` at line 1 column 5");
  // Inside a list, the element's own position is kept.
  EXPECT_EQ(outcome<std::vector<jtest::Action>>("[\"allow\", \"x\"]"),
            "unknown variant `x`, expected `allow` or `disallow` at line 1 column 13");

  using Map = std::unordered_map<std::string, std::int64_t>;
  // Maps keep the last value for a repeated key, unlike records, which refuse duplicates; here a
  // reads 3.
  auto m = mirvane::json::parse_json<Map>("{\"a\":1,\"b\":2,\"a\":3}");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(*m, (Map{{"a", 3}, {"b", 2}}));
  EXPECT_EQ(outcome<Map>("5"), "invalid type: integer `5`, expected a map at line 1 column 1");
  // A list given for a map is placed at column 0, the byte before its bracket.
  EXPECT_EQ(outcome<Map>("[]"), "invalid type: sequence, expected a map at line 1 column 0");
  EXPECT_EQ(outcome<Map>("{\"a\":\"1\"}"), "invalid type: string \"1\", expected i64 at line 1 column 8");
  EXPECT_EQ(outcome<Map>("{\"a\":1,}"), "trailing comma at line 1 column 8");
  EXPECT_EQ(outcome<std::vector<std::string>>("{}"),
            "invalid type: map, expected a sequence at line 1 column 0");
  // An optional reads null as absent and otherwise reads its inner kind, so its errors name that
  // kind.
  EXPECT_EQ(outcome<std::optional<std::vector<std::string>>>("null"), "null");
  EXPECT_EQ(outcome<std::optional<std::string>>("nul"), "EOF while parsing a value at line 1 column 3");
  EXPECT_EQ(outcome<std::optional<std::string>>("5"),
            "invalid type: integer `5`, expected a string at line 1 column 1");
}

// Lists holds game and jvm lists of Entry, an untagged choice between a plain string and a
// rules-and-value record whose value is a string or a list.
TEST(Records, UntaggedChoicesFromBufferedValues) {
  // Faults that rule out an alternative, such as a wrong type, an unknown variant, or a duplicate
  // or missing member, become the untagged message. Syntax, range and UTF-8 faults keep the
  // reader's own message and position.
  const std::vector<Case> cases = {
      {"{\"game\":[],\"jvm\":[]}", "{\"game\":[],\"jvm\":[]}"},
      {"{\"game\":[\"--a\",\"${x}\"],\"jvm\":[{\"rules\":[],\"value\":\"v\"}]}",
       "{\"game\":[\"--a\",\"${x}\"],\"jvm\":[{\"rules\":[],\"value\":\"v\"}]}"},
      // Array form of the record inside the choice, extra keys dropped, list values kept.
      {"{\"game\":[[[\"allow\"],[\"a\",\"b\"]]],\"jvm\":[{\"x\":1,\"value\":[],\"rules\":[]}]}",
       "{\"game\":[{\"rules\":[\"allow\"],\"value\":[\"a\",\"b\"]}],\"jvm\":[{\"rules\":[],\"value\":[]}]}"},
      // No alternative fits: the list places the error after the entry and what follows it.
      {"{\"game\":[5],\"jvm\":[]}",
       "data did not match any variant of untagged enum Entry at line 1 column 11"},
      {"{\"game\":[5, \"x\"],\"jvm\":[]}",
       "data did not match any variant of untagged enum Entry at line 1 column 12"},
      {"{\"game\":[\"x\",\n  null  ,\"y\"],\"jvm\":[]}",
       "data did not match any variant of untagged enum Entry at line 2 column 9"},
      {"{\"game\":[{\"rules\":[],\"value\":5}],\"jvm\":[]}",
       "data did not match any variant of untagged enum Entry at line 1 column 32"},
      {"{\"game\":[{\"rules\":[\"maybe\"],\"value\":\"v\"}],\"jvm\":[]}",
       "data did not match any variant of untagged enum Entry at line 1 column 41"},
      {"{\"game\":[{\"rules\":[],\"rules\":[],\"value\":\"v\"}],\"jvm\":[]}",
       "data did not match any variant of untagged enum Entry at line 1 column 45"},
      {"{\"game\":[{\"rules\":[]}],\"jvm\":[]}",
       "data did not match any variant of untagged enum Entry at line 1 column 22"},
      {"{\"game\":[[[],\"v\",1]],\"jvm\":[]}",
       "data did not match any variant of untagged enum Entry at line 1 column 20"},
      // A syntax fault inside the entry is the reader's own.
      {"{\"game\":[{\"rules\":[],\"value\":\"v\"", "EOF while parsing an object at line 1 column 32"},
      {"{\"game\":[{\"rules\":[1e999]}]}", "number out of range at line 1 column 24"},
      {"{\"game\":[\"\xFF\"]}", "invalid unicode code point at line 1 column 12"},
      {"{\"game\":[],\"jvm\":[]", "EOF while parsing an object at line 1 column 19"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<jtest::Lists>(c.input), c.expected) << c.input;
  // A choice at the top level has nothing to place its error.
  EXPECT_EQ(outcome<jtest::Entry>("5"), "data did not match any variant of untagged enum Entry");
}

// A parsed tree keeps the last of repeated keys, writes object keys in ascending order, keeps -0
// as -0.0 and keeps the u64 maximum as an integer.
TEST(ValueTrees, ParsedValuesAndRecordsReadFromThem) {
  auto v = mirvane::json::parse_value_text(
      "{\"b\":1,\"a\":[-1,2.5,-0,18446744073709551615],\"b\":{\"z\":null,\"y\":true},\"\":\"e\"}");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(mirvane::json::write_json(*v),
            "{\"\":\"e\",\"a\":[-1,2.5,-0.0,18446744073709551615],\"b\":{\"y\":true,\"z\":null}}");
  // find returns a pointer to the member, or nullptr when the key is absent.
  ASSERT_NE(v->find("a"), nullptr);
  EXPECT_EQ(v->find("a")->as_array()[0].as_i64(), -1);
  EXPECT_EQ(v->find("missing"), nullptr);
  // Parsing into a tree still rejects trailing characters, with their position.
  EXPECT_EQ(mirvane::json::parse_value_bytes("[1] 2").error().display(),
            "trailing characters at line 1 column 5");

  // Reading from a tree gives errors with no position. It keeps the last of repeated keys, because
  // the tree has already merged them, and reports extra array elements as `expected fewer
  // elements` instead of trailing characters.
  const std::vector<Case> extract = {
      {"{\"exclude\":[\"a\"],\"exclude\":[\"b\"]}", "{\"exclude\":[\"b\"]}"},
      {"{}", "missing field `exclude`"},
      {"[]", "invalid length 0, expected struct Extract with 1 element"},
      {"[[],[]]", "invalid length 2, expected fewer elements in array"},
      {"[[\"x\"]]", "{\"exclude\":[\"x\"]}"},
      {"null", "invalid type: null, expected struct Extract"},
      {"{\"exclude\":[1.0]}", "invalid type: floating point `1.0`, expected a string"},
      {"{\"exclude\":{}}", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : extract) EXPECT_EQ(tree_outcome<Extract>(c.input), c.expected) << c.input;

  const std::vector<Case> sample = {
      // Members are visited in ascending key order: "action" fails before "name".
      {"{\"name\":5,\"action\":\"x\"}", "unknown variant `x`, expected `allow` or `disallow`"},
      {"{\"total\":-1}", "invalid value: integer `-1`, expected u64"},
      {"{\"total\":1e3}", "invalid type: floating point `1000.0`, expected u64"},
      {"{\"action\":{\"allow\":null,\"disallow\":null}}",
       "invalid value: map, expected map with a single key"},
      {"{\"action\":5}", "invalid type: integer `5`, expected string or map"},
      {"[\"n\",null,null,[],{\"disallow\":null},[\"i\",null],3]",
       "{\"name\":\"n\",\"path\":null,\"tags\":[],\"action\":\"disallow\",\"inner\":{\"id\":\"i\"},"
       "\"total\":3,\"enabled\":true,\"sizes\":{}}"},
      {"[\"n\",null,null,[],\"allow\",null]",
       "invalid length 6, expected struct Sample with 9 elements"},
  };
  // From a tree, the array form reads a nested record from its own array, and the refusals of a
  // two-key map or a number use messages that differ from the stream reader's.
  for (const auto& c : sample) EXPECT_EQ(tree_outcome<jtest::Sample>(c.input), c.expected) << c.input;

  // Scalar kinds straight from a value, as command arguments are read.
  const std::vector<std::pair<std::string, std::string>> exp = {
      {"18446744073709551615", "18446744073709551615"},
      {"-1", "invalid value: integer `-1`, expected u64"},
      {"1.5", "invalid type: floating point `1.5`, expected u64"},
      {"\"5\"", "invalid type: string \"5\", expected u64"},
  };
  // tree_outcome parses first, so "\"5\"" becomes a string value that u64 refuses.
  for (const auto& [in, want] : exp) EXPECT_EQ(tree_outcome<std::uint64_t>(in), want) << in;
  EXPECT_EQ(tree_outcome<std::optional<std::string>>("null"), "null");
  EXPECT_EQ(tree_outcome<std::optional<std::string>>("5"),
            "invalid type: integer `5`, expected a string");
  // 16777217 comes back as 16777216.0, the same rounding seen for float in
  // FloatKindsTakeAnyNumber, and the keys of extra come out sorted.
  EXPECT_EQ(tree_outcome<jtest::Loose>("{\"ram\":16777217,\"extra\":{\"b\":1,\"a\":2}}"),
            "{\"ram\":16777216.0,\"extra\":{\"a\":2,\"b\":1}}");
}

// Coded refuses a string id, so it reads id as u64; its array form, read from a tree, fills id and
// then other.
TEST(Records, MemberCodecsAndRegistry) {
  EXPECT_EQ(outcome<jtest::Coded>("{\"id\":42}"), "{\"id\":42}");
  EXPECT_EQ(outcome<jtest::Coded>("{\"id\":\"42\"}"),
            "invalid type: string \"42\", expected u64 at line 1 column 10");
  EXPECT_EQ(tree_outcome<jtest::Coded>("[7,\"x\"]"), "{\"id\":7,\"other\":\"x\"}");

  // The registry maps names to readers: add reads text and places errors, add_from_value reads
  // through a value tree.
  ostrel::testing::RecordRegistry registry;
  registry.add<Extract>("Extract");
  registry.add_from_value<Extract>("ExtractArg");
  // An unknown name gives nullopt rather than an error text.
  EXPECT_EQ(registry.run("Missing", "{}"), std::nullopt);
  EXPECT_EQ(registry.run("Extract", "{}"), "missing field `exclude` at line 1 column 2");
  EXPECT_EQ(registry.run("ExtractArg", "{}"), "missing field `exclude`");
  // The value-tree reader keeps the last duplicate, yet its parse step still places syntax faults.
  EXPECT_EQ(registry.run("ExtractArg", "{\"exclude\":[\"a\"],\"exclude\":[]}"), "{\"exclude\":[]}");
  EXPECT_EQ(registry.run("ExtractArg", "{\"exclude\":"), "EOF while parsing a value at line 1 column 11");
  EXPECT_EQ(registry.names(), (std::vector<std::string>{"Extract", "ExtractArg"}));
}

}  // namespace
