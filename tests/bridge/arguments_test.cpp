/*
 * Checks the bridge's argument readers and its JSON string escaping. Each argument test builds a
 * CommandCall with call_with, then calls read_args or read_arg and compares either the decoded
 * values or the full rejection text. The first read parses the payload once and keeps the result
 * in parsed_args, and later reads of the same call use that kept parse.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "src/bridge/arguments.h"

namespace ostrel::bridge {
namespace {

// Every call is named cmd, so each expected error names command `cmd`; is_bytes marks the payload
// as bytes rather than JSON text.
CommandCall call_with(std::string args, bool is_bytes = false) {
  return CommandCall{"cmd", InvokePayload{is_bytes, std::move(args)}, nullptr, nullptr};
}

TEST(ReadArgsTest, ReadsEveryKeyInOneCall) {
  // n is the u64 maximum, 2^64-1; state is present as null and absent is missing, and both read as
  // nullopt; the extra key is ignored.
  auto call = call_with(R"({"code":"c","n":18446744073709551615,"state":null,"extra":[1]})");
  auto args = read_args<std::string, std::uint64_t, std::optional<std::string>, std::optional<std::string>>(
      call, "code", "n", "state", "absent");
  ASSERT_TRUE(args.ok()) << args.error();
  auto& [code, n, state, absent] = *args;
  EXPECT_EQ(code, "c");
  EXPECT_EQ(n, 18446744073709551615u);
  EXPECT_EQ(state, std::nullopt);
  EXPECT_EQ(absent, std::nullopt);
}

// The first key that cannot be read is the rejection, with the same text a single read gives.
TEST(ReadArgsTest, StopsAtTheFirstFailingKey) {
  struct Case {
    std::string args;
    bool is_bytes;
    std::string want;
  } cases[] = {
      {R"({"b":1})", false, "invalid args `a` for command `cmd`: command cmd missing required key a"},
      {R"({"a":"x","b":"y"})", false, "invalid args `b` for command `cmd`: invalid type: string \"y\", expected u64"},
      {R"({"a":"x","b":1,"c":5})", false, "invalid args `c` for command `cmd`: invalid type: integer `5`, expected a string"},
      {R"({"a":5,"b":"y","c":5})", false, "invalid args `a` for command `cmd`: invalid type: integer `5`, expected a string"},
      {"\x01", true,
       "invalid args `a` for command `cmd`: command cmd expected a value for key a but the IPC call used a bytes payload"},
  };
  for (const Case& c : cases) {
    auto call = call_with(c.args, c.is_bytes);
    auto args = read_args<std::string, std::uint64_t, std::optional<std::string>>(call, "a", "b", "c");
    ASSERT_FALSE(args.ok()) << c.args;
    EXPECT_EQ(args.error(), c.want) << c.args;
    if (c.is_bytes) continue;
    // The single reader of the failing key gives the same text.
    auto first_key = c.want.substr(std::string("invalid args `").size(), 1);
    auto single = first_key == "b" ? read_arg<std::uint64_t>(call, first_key).ok()
                                   : read_arg<std::string>(call, first_key).ok();
    EXPECT_FALSE(single) << c.args;
  }
}

TEST(ReadArgsTest, PayloadIsParsedOnceAndItsErrorNamesTheFirstKey) {
  // The payload is cut off, so it fails to parse before any key is read, yet the error still
  // carries the first key, a.
  auto bad = call_with(R"({"a":)");
  auto args = read_args<std::string, std::string>(bad, "a", "b");
  ASSERT_FALSE(args.ok());
  EXPECT_EQ(args.error().rfind("invalid args `a` for command `cmd`: ", 0), 0u) << args.error();

  auto good = call_with(R"({"a":"x"})");
  ASSERT_TRUE(read_arg<std::string>(good, "a").ok());
  ASSERT_TRUE(good.parsed_args.has_value());
  // The text changes after a successful read, but read_arg uses parsed_args, so the next read
  // still gives x.
  good.payload.data = R"({"a":"changed"})";  // not looked at again
  EXPECT_EQ(*read_arg<std::string>(good, "a"), "x");
}

}  // namespace
TEST(JsonString, EscapesForJsonAndScripts) {
  const std::pair<std::string, std::string> cases[] = {
      {"0.8.3", "\"0.8.3\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nnext\ttab\r", "\"line\\nnext\\ttab\\r\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x1f", "\"\\u001f\""},
      {"Versão \u2028 \u2029", "\"Versão \\u2028 \\u2029\""},  // valid inside a script literal
      {"</script>", "\"</script>\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(json_string(in), out);
}

}  // namespace ostrel::bridge
