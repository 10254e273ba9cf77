// Syntax, positions, strings, numbers and nesting of the pull reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mirvane/json/json.h"
#include "mirvane/metadata/natives.h"
#include "tests/json/outcome.h"
#include "tests/json/sample_records.h"

namespace {

using mirvane::json::Input;
using mirvane::json::Value;
using mirvane::metadata::version_json::Extract;
using jtest::outcome;

// One input and the exact text that outcome gives for it: the compact written value on success, or
// the error's display text.
struct Case {
  std::string input;
  std::string expected;
};

TEST(JsonSyntax, EveryMessageWithItsPosition) {
  const std::vector<Case> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"\xEF\xBB\xBF{\"exclude\":[]}", "expected value at line 1 column 1"},
      {"x", "expected value at line 1 column 1"},
      {"{\"exclude\" []}", "expected `:` at line 1 column 12"},
      {"{\"exclude\":[\"a\" \"b\"]}", "expected `,` or `]` at line 1 column 17"},
      {"{\"exclude\":[] \"x\":1}", "expected `,` or `}` at line 1 column 15"},
      {"{\"exclude\":[tru]}", "expected ident at line 1 column 16"},
      {"{\"exclude\":[nul", "EOF while parsing a value at line 1 column 15"},
      {"{\"exclude\":[}", "expected value at line 1 column 13"},
      {"{\"exclude\":[\"a\\q\"]}", "invalid escape at line 1 column 16"},
      {"{\"exclude\":[01]}", "invalid number at line 1 column 14"},
      {"{\"exclude\":[-]}", "invalid number at line 1 column 14"},
      {"{\"exclude\":[1.]}", "invalid number at line 1 column 15"},
      {"{\"exclude\":[1e+]}", "invalid number at line 1 column 16"},
      {"{\"exclude\":[1e400]}", "number out of range at line 1 column 17"},
      {"{\"exclude\":[\"a\tb\"]}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 15"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"exclude\":[],}", "trailing comma at line 1 column 15"},
      {"{\"exclude\":[\"a\",]}", "trailing comma at line 1 column 17"},
      {"{\"exclude\":[\"a\"", "EOF while parsing a list at line 1 column 15"},
      {"{\"exclude\":[]", "EOF while parsing an object at line 1 column 13"},
      {"{\"exclude\"", "EOF while parsing an object at line 1 column 10"},
      {"{\"exclude\":", "EOF while parsing a value at line 1 column 11"},
      {"{\"exclude\":[\"a", "EOF while parsing a string at line 1 column 14"},
      {"{\"exclude\":[\"a\\", "EOF while parsing a string at line 1 column 15"},
      {"{\"exclude\":[]} x", "trailing characters at line 1 column 16"},
      {"{\n  \"exclude\": 5\n}", "invalid type: integer `5`, expected a sequence at line 2 column 14"},
      {"{\"exclude\":[]}\n \r\n\t", "{\"exclude\":[]}"},
      // Values under keys that name no member are skipped but must be well-formed.
      {"{\"x\":[1,{\"y\":[true,null,\"s\\n\",-1.5e3]}],\"exclude\":[]}", "{\"exclude\":[]}"},
      {"{\"x\":[1,],\"exclude\":[]}", "trailing comma at line 1 column 9"},
      {"{\"x\":{\"a\":1,},\"exclude\":[]}", "trailing comma at line 1 column 13"},
      {"{\"x\":[1 2],\"exclude\":[]}", "expected `,` or `]` at line 1 column 9"},
      {"{\"x\":{\"a\" 1}}", "expected `:` at line 1 column 11"},
      {"{\"x\":{1:1}}", "key must be a string at line 1 column 7"},
      {"{\"x\":[01]}", "invalid number at line 1 column 8"},
      {"{\"x\":[fals]}", "expected ident at line 1 column 11"},
      {"{\"x\":[1", "EOF while parsing a list at line 1 column 7"},
      {"{\"x\":{\"a\":1", "EOF while parsing an object at line 1 column 11"},
      {"{\"x\":\"a\\x\"}", "invalid escape at line 1 column 9"},
      // A skipped number is never converted, so it cannot be out of range.
      {"{\"x\":1e400,\"exclude\":[]}", "{\"exclude\":[]}"},
  };
  for (const auto& c : cases) {
    // Streaming the input after a failed check names the case that broke.
    EXPECT_EQ(outcome<Extract>(c.input), c.expected) << c.input;
  }
}

// Depth counts only the levels whose values are read; values under unknown keys are walked with no
// depth limit.
TEST(JsonSyntax, RecursionLimitCountsReadLevelsOnly) {
  // 127 open levels are read, the 128th fails at its bracket.
  std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(mirvane::json::parse_value_text(ok).ok());
  // 127 opening brackets stay under the limit; the 128th bracket is byte 128, which is where the
  // error lands.
  std::string deep = std::string(128, '[') + std::string(128, ']');
  auto r = mirvane::json::parse_value_text(deep);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "recursion limit exceeded at line 1 column 128");

  // The record is one level: a value member may open 126 more, the 127th fails.
  EXPECT_EQ(outcome<jtest::Loose>("{\"ram\":1,\"extra\":" + std::string(126, '[') +
                                  std::string(126, ']') + "}"),
            "{\"ram\":1.0,\"extra\":" + std::string(126, '[') + std::string(126, ']') + "}");
  // `{"extra":` is 9 bytes and the record is already one level, so the 127th bracket under it is
  // the 128th level, at column 9 + 127 = 136.
  EXPECT_EQ(outcome<jtest::Loose>("{\"extra\":" + std::string(127, '[')),
            "recursion limit exceeded at line 1 column 136");

  // A skipped value a million levels deep is read without recursion, balanced or not.
  const std::size_t n = 1000000;
  // A million levels under a key Extract does not know: first balanced brackets, then nested
  // objects, then brackets that are never closed.
  std::string skipped = "{\"other\":" + std::string(n, '[') + std::string(n, ']') +
                        ",\"exclude\":[\"a\"]}";
  EXPECT_EQ(outcome<Extract>(skipped), "{\"exclude\":[\"a\"]}");
  std::string objects;
  for (std::size_t i = 0; i < n; ++i) objects += "{\"k\":";
  objects += "1" + std::string(n, '}');
  EXPECT_EQ(outcome<Extract>("{\"other\":" + objects + ",\"exclude\":[]}"), "{\"exclude\":[]}");
  std::string unbalanced = "{\"other\":" + std::string(n, '[');
  // An unclosed skipped list ends in EOF at its last byte: 9 bytes of `{"other":` plus n brackets.
  EXPECT_EQ(outcome<Extract>(unbalanced),
            "EOF while parsing a list at line 1 column " + std::to_string(9 + n));
  // The same depth where a value is read fails cleanly at the limit.
  EXPECT_EQ(outcome<Value>(std::string(n, '[')), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonStrings, EscapesAndSurrogates) {
  using Strings = std::vector<std::string>;
  // Surrogate faults are placed where the check fails. A trailing surrogate alone is reported at
  // the end of its own escape (8). A leading one is reported at the end of the escape after it
  // (14), or at the byte after it when no backslash-u follows (9 for x, 10 for the n of \n).
  const std::vector<Case> cases = {
      {R"(["\"\\\/\b\f\n\r\t"])", "[\"\\\"\\\\/\\b\\f\\n\\r\\t\"]"},
      {R"(["\u0041\u00e9\u20AC"])", "[\"A\xC3\xA9\xE2\x82\xAC\"]"},
      {R"(["\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\"]"},
      {R"(["\u0000\u001f"])", "[\"\\u0000\\u001f\"]"},
      {R"(["\udc00"])", "lone leading surrogate in hex escape at line 1 column 8"},
      {R"(["\ud800\u0041"])", "lone leading surrogate in hex escape at line 1 column 14"},
      {R"(["\ud800x"])", "unexpected end of hex escape at line 1 column 9"},
      {R"(["\ud800\n"])", "unexpected end of hex escape at line 1 column 10"},
      {R"(["\ud800)", "EOF while parsing a string at line 1 column 8"},
      {R"(["\u12G4"])", "invalid escape at line 1 column 7"},
      {R"(["\u12)", "EOF while parsing a string at line 1 column 6"},
      {"[\"a\x01\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
      {"[\"a\x7f\"]", "[\"a\x7f\"]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome<Strings>(c.input), c.expected) << c.input;
  }
  // Surrogates are only checked in strings that are read.
  EXPECT_EQ(outcome<Extract>(R"({"x":"\udc00\ud800","exclude":[]})"), "{\"exclude\":[]}");
}

TEST(JsonStrings, Utf8IsCheckedOnByteInputOnly) {
  using Strings = std::vector<std::string>;
  const std::vector<std::string> bad = {
      "[\"\xFF\"]",          // never valid
      "[\"\xC0\xAF\"]",      // overlong
      "[\"\xED\xA0\x80\"]",  // encoded surrogate
      "[\"\xF4\x90\x80\x80\"]",  // above U+10FFFF
      "[\"\xE2\x82\"]",      // cut short
  };
  for (const auto& in : bad) {
    // The error sits at the string's closing quote, the byte before the final bracket, so the
    // column is the input size minus one: `["\xFF"]` is five bytes and reports 4.
    const std::string col = std::to_string(in.size() - 1);
    EXPECT_EQ(outcome<Strings>(in, Input::Bytes), "invalid unicode code point at line 1 column " + col)
        << in;
    // Text input skips the check, so the string is read and written back and the result starts
    // with the list.
    EXPECT_NE(outcome<Strings>(in, Input::Text).find("[\""), std::string::npos) << in;
  }
  EXPECT_EQ(outcome<Strings>("[\"\xE2\x82\xAC\xF0\x9F\x98\x80\"]"), "[\"\xE2\x82\xAC\xF0\x9F\x98\x80\"]");
  // Keys are read, so they are checked; skipped values are not.
  EXPECT_EQ(outcome<Extract>("{\"\xFF\":1,\"exclude\":[]}"),
            "invalid unicode code point at line 1 column 4");
  // The same byte inside a skipped value passes, as skipped surrogates do above.
  EXPECT_EQ(outcome<Extract>("{\"x\":\"\xFF\",\"exclude\":[]}"), "{\"exclude\":[]}");
  // A key written with an escape names its member.
  EXPECT_EQ(outcome<Extract>(R"({"excl\u0075de":[]})"), "{\"exclude\":[]}");
}

// An integer kind accepts only a number written without fraction or exponent that fits it. 1e2 is
// refused as the float 100.0 even though it is whole, and -0 counts as a float. Integers below the
// i64 minimum or above the u64 maximum are read as floats before any range check.
TEST(JsonNumbers, IntegerKindsRefuseFloatsAndOutOfRange) {
  struct NumCase {
    std::string kind;
    std::string input;
    std::string expected;
  };
  // An unknown kind gives "?", which matches no expected text and so fails the check.
  auto run = [](const std::string& kind, const std::string& in) -> std::string {
    if (kind == "i64") return outcome<std::int64_t>(in);
    if (kind == "u64") return outcome<std::uint64_t>(in);
    if (kind == "i32") return outcome<std::int32_t>(in);
    if (kind == "u32") return outcome<std::uint32_t>(in);
    if (kind == "u16") return outcome<std::uint16_t>(in);
    if (kind == "i8") return outcome<std::int8_t>(in);
    return "?";
  };
  // Scalars are placed at their last byte and a string at its closing quote. A list or map is
  // placed at the column before its opening bracket: 0 for `[5]`, 1 for ` {}`.
  const std::vector<NumCase> cases = {
      {"i64", "1.0", "invalid type: floating point `1.0`, expected i64 at line 1 column 3"},
      {"i64", "1e2", "invalid type: floating point `100.0`, expected i64 at line 1 column 3"},
      {"i64", "-0", "invalid type: floating point `-0.0`, expected i64 at line 1 column 2"},
      {"i64", "9223372036854775807", "9223372036854775807"},
      {"i64", "9223372036854775808",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
      {"i64", "-9223372036854775808", "-9223372036854775808"},
      {"i64", "-9223372036854775809",
       "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 20"},
      {"i64", "1.5e-7", "invalid type: floating point `1.5e-7`, expected i64 at line 1 column 6"},
      {"i64", "12345678901234567e-1",
       "invalid type: floating point `1234567890123456.8`, expected i64 at line 1 column 20"},
      {"i64", "\"5\"", "invalid type: string \"5\", expected i64 at line 1 column 3"},
      {"i64", "[5]", "invalid type: sequence, expected i64 at line 1 column 0"},
      {"i64", " {}", "invalid type: map, expected i64 at line 1 column 1"},
      {"i64", "true", "invalid type: boolean `true`, expected i64 at line 1 column 4"},
      {"i64", "null", "invalid type: null, expected i64 at line 1 column 4"},
      {"u64", "-1", "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"u64", "18446744073709551615", "18446744073709551615"},
      {"u64", "18446744073709551616",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20"},
      {"u64", "1e400", "number out of range at line 1 column 5"},
      {"u64", "-1e400", "number out of range at line 1 column 6"},
      {"u64", "1e-400", "invalid type: floating point `0.0`, expected u64 at line 1 column 6"},
      {"u32", "4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
      {"i32", "-2147483649", "invalid value: integer `-2147483649`, expected i32 at line 1 column 11"},
      {"u16", "65535", "65535"},
      {"u16", "65536", "invalid value: integer `65536`, expected u16 at line 1 column 5"},
      {"i8", "-129", "invalid value: integer `-129`, expected i8 at line 1 column 4"},
  };
  // 1e400 is out of range before the kind is checked, while 1e-400 underflows to the float 0.0 and
  // then fails the kind's type check.
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.kind, c.input), c.expected) << c.kind << " " << c.input;
  }
}

// Each number converts straight to the target, so a float rounds only once. 16777217 and 16777219
// lie between floats spaced 2 apart and go to the even neighbours 16777216 and 16777220. 1e39 fits
// a double but becomes infinity as a float rather than an error.
TEST(JsonNumbers, FloatKindsTakeAnyNumber) {
  struct FloatCase {
    std::string input;
    double f64;
    float f32;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<FloatCase> cases = {
      {"4", 4.0, 4.0f},
      {"4.5", 4.5, 4.5f},
      {"-2", -2.0, -2.0f},
      {"1e3", 1000.0, 1000.0f},
      {"16777217", 16777217.0, 16777216.0f},
      {"16777219", 16777219.0, 16777220.0f},  // integer straight to float: ties to even
      {"1e39", 1e39, inf},
      {"-1e39", -1e39, -inf},
      {"18446744073709551615", 18446744073709551615.0, 18446744073709551615.0f},
      {"0.1", 0.1, 0.1f},
  };
  for (const auto& c : cases) {
    auto d = mirvane::json::parse_json<double>(c.input);
    ASSERT_TRUE(d.ok()) << c.input;
    EXPECT_EQ(*d, c.f64) << c.input;
    auto f = mirvane::json::parse_json<float>(c.input);
    ASSERT_TRUE(f.ok()) << c.input;
    EXPECT_EQ(*f, c.f32) << c.input;
  }
  EXPECT_EQ(outcome<float>("\"4\""), "invalid type: string \"4\", expected f32 at line 1 column 3");
  // Only a value beyond the double range is refused; 0.1e-400 reads as 0.0 and -0.0 keeps its
  // sign.
  EXPECT_EQ(outcome<double>("1e309"), "number out of range at line 1 column 5");
  EXPECT_EQ(outcome<double>("0.1e-400"), "0.0");
  EXPECT_EQ(outcome<double>("-0.0"), "-0.0");
}

}  // namespace
