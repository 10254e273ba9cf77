// Writing: string escapes, number formats, optional members, compact and indented layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mirvane/json/json.h"
#include "mirvane/metadata/natives.h"
#include "tests/json/sample_records.h"

namespace {

using mirvane::json::format_f32;
using mirvane::json::format_f64;
using mirvane::json::Value;
using mirvane::json::write_json;
using mirvane::json::write_json_pretty;

TEST(JsonWriter, StringEscapes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\x00\x01\x0b\x1f\x20", 5), "\"\\u0000\\u0001\\u000b\\u001f \""},
      {"\x7f\xC3\xA9\xF0\x9F\x98\x80", "\"\x7f\xC3\xA9\xF0\x9F\x98\x80\""},
      {"", "\"\""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(write_json(in), want);
}

// Doubles print their shortest round-trip digits, and integral values keep ".0". Plain digits are
// used from 1e-5 up to below 1e16, and outside that range the exponent form has no "+" or leading
// zeros. For example, 1e15 gives "1000000000000000.0" while 1e16 gives "1e16", and 1e-5 gives
// "0.00001" while 1e-6 gives "1e-6".
TEST(JsonWriter, NumberFormats) {
  const std::vector<std::pair<double, std::string>> f64 = {
      {1.0, "1.0"},
      {100.0, "100.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1.5, "1.5"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e15, "1000000000000000.0"},
      {9007199254740993.0, "9007199254740992.0"},
      {1234567890123456.7, "1234567890123456.8"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {18446744073709551616.0, "1.8446744073709552e19"},
      {1e-5, "0.00001"},
      {1.25e-5, "0.0000125"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {-2.5e300, "-2.5e300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  for (const auto& [v, want] : f64) EXPECT_EQ(format_f64(v), want) << want;

  // Floats use the shortest digits for a float, not for the widened double, so 0.1f prints "0.1".
  const std::vector<std::pair<float, std::string>> f32 = {
      {15.869141f, "15.869141"},
      {0.1f, "0.1"},
      {16777216.0f, "16777216.0"},
      {4.0f, "4.0"},
      {-2.5f, "-2.5"},
      {1e20f, "1e20"},
      {3.4028235e38f, "3.4028235e38"},
      // 32-bit floats switch to the exponent form at 1e13 and below 1e-6.
      {1e12f, "1000000000000.0"},
      {1e13f, "1e13"},
      {1e-6f, "0.000001"},
      {1.5e-7f, "1.5e-7"},
  };
  for (const auto& [v, want] : f32) EXPECT_EQ(format_f32(v), want) << want;

  // Integers in plain digits; non-finite numbers cannot be JSON and are written as null.
  std::vector<Value> values = {Value(0), Value(-9223372036854775807LL - 1),
                               Value(18446744073709551615ULL),
                               Value(std::numeric_limits<double>::infinity()),
                               Value(std::nan(""))};
  // Both 64-bit extremes are written exactly. Infinity and NaN become null in place, so the array
  // keeps its length.
  EXPECT_EQ(write_json(Value(values)), "[0,-9223372036854775808,18446744073709551615,null,null]");
  jtest::Loose loose;
  loose.ram = std::numeric_limits<float>::infinity();
  // The float member is also written as null when infinite. A default-constructed Value member is
  // written as null rather than skipped.
  EXPECT_EQ(write_json(loose), "{\"ram\":null,\"extra\":null}");
}

TEST(JsonWriter, OptionalMembersSkippedOrNull) {
  // With every optional member of Natives absent, all keys are skipped and the object is empty.
  EXPECT_EQ(write_json(mirvane::metadata::version_json::Natives{}), "{}");
  mirvane::metadata::version_json::Natives n;
  n.osx = "natives-osx";
  n.linux = "";
  // An empty string counts as present. The keys come out as linux then osx, even though osx was
  // assigned first.
  EXPECT_EQ(write_json(n), "{\"linux\":\"\",\"osx\":\"natives-osx\"}");
  EXPECT_EQ(write_json(mirvane::metadata::version_json::Extract{{"a\\b"}}), "{\"exclude\":[\"a\\\\b\"]}");
  // The required list is written even when empty.
  EXPECT_EQ(write_json(mirvane::metadata::version_json::Extract{}), "{\"exclude\":[]}");

  jtest::Sample s;
  s.name = "n";
  // The absent note and inner are skipped, while the absent path is written as null because of
  // write_null. enabled writes the member's own false, not the read default of true, and the
  // defaulted map is written as {}.
  EXPECT_EQ(write_json(s),
            "{\"name\":\"n\",\"path\":null,\"tags\":[],\"action\":\"allow\",\"total\":0,"
            "\"enabled\":false,\"sizes\":{}}");
  // Inside a list, an absent optional is null.
  std::vector<std::optional<std::string>> list = {std::nullopt, "x"};
  // Unlike a record member, an absent optional inside a list is never skipped, because skipping it
  // would shift the later elements.
  EXPECT_EQ(write_json(list), "[null,\"x\"]");
}

TEST(JsonWriter, PrettyLayout) {
  auto v = mirvane::json::parse_value_text(
      "{\"path\":\"C:\\\\Games\",\"list\":[1,[],{}],\"obj\":{\"k\":[true,null]}}");
  ASSERT_TRUE(v.ok());
  // Two-space indent and ": " after keys. Empty containers stay on one line as [] and {}. Keys
  // come out sorted, so "path", which is first in the input, ends up last.
  EXPECT_EQ(write_json_pretty(*v),
            "{\n"
            "  \"list\": [\n"
            "    1,\n"
            "    [],\n"
            "    {}\n"
            "  ],\n"
            "  \"obj\": {\n"
            "    \"k\": [\n"
            "      true,\n"
            "      null\n"
            "    ]\n"
            "  },\n"
            "  \"path\": \"C:\\\\Games\"\n"
            "}");
  mirvane::metadata::version_json::Natives n;
  n.windows = "w";
  // A record with only one present member gets the same layout. An all-absent record prints "{}"
  // with no newline.
  EXPECT_EQ(write_json_pretty(n), "{\n  \"windows\": \"w\"\n}");
  EXPECT_EQ(write_json_pretty(mirvane::metadata::version_json::Natives{}), "{}");
}

}  // namespace
