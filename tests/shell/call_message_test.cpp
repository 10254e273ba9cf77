/*
 * Tests the reading of a bridge message from a page into a command name and a payload. The payload
 * is either the arguments' original JSON text or base64-decoded bytes, and every refusal carries
 * the prefix "invalid bridge message: ". service_arguments then builds a JSON value from that
 * payload for services, with its own nesting limit. bridge_relay_script must embed the same size
 * limit and refusal texts that the reader uses.
 */
#include <gtest/gtest.h>

#include <string>

#include "mirvane/json/json.h"
#include "shell/call_message.h"
#include "shell/page_scripts.h"

using namespace ostrel::shell;

namespace {

// One accepted message and its expected reading: data is the arguments' source text for args, or
// the decoded bytes when is_bytes is set.
struct Accepted {
  std::string text;
  std::string name;
  bool is_bytes;
  std::string data;
};

TEST(BridgeMessage, ReadsNameAndArgumentsAsSent) {
  const Accepted cases[] = {
      {R"({"cmd":"get_root_dir","args":{}})", "get_root_dir", false, "{}"},
      {R"( { "args" : { "path" : "/x", "n": [1, {"a":null}] } , "cmd" : "set_root_dir" } )", "set_root_dir", false,
       R"({ "path" : "/x", "n": [1, {"a":null}] })"},
      // Every character of the name counts: a NUL does not cut it short.
      {R"({"cmd":"get_system_ram\u0000x","args":{}})", std::string("get_system_ram\0x", 16), false, "{}"},
      {R"({"cmd":"get_system_ram "})", "get_system_ram ", false, "{}"},
      // Missing or non-object arguments read as no arguments; other members are ignored.
      {R"({"cmd":"a"})", "a", false, "{}"},
      {R"({"cmd":"a","args":[1,2]})", "a", false, "{}"},
      {R"({"cmd":"a","args":null,"extra":{"deep":[[[]]]}})", "a", false, "{}"},
      {R"({"cmd":"Versão ✓","args":{"t":"é"}})", "Versão ✓", false, R"({"t":"é"})"},
      // A byte payload: standard base64 with padding.
      {R"({"cmd":"a","bytes":""})", "a", true, ""},
      {R"({"cmd":"a","bytes":"AAECAw=="})", "a", true, std::string("\0\1\2\3", 4)},
      {R"({"cmd":"a","bytes":"aGk/"})", "a", true, "hi?"},
      {R"({"cmd":"a","bytes":"aGk+Pw=="})", "a", true, "hi>?"},
  };
  for (const auto& c : cases) {
    auto m = read_bridge_message(c.text);
    ASSERT_TRUE(m) << c.text << ": " << m.error();
    EXPECT_EQ(m->name, c.name) << c.text;
    EXPECT_EQ(m->payload.is_bytes, c.is_bytes) << c.text;
    EXPECT_EQ(m->payload.data, c.data) << c.text;
  }
}

TEST(BridgeMessage, RefusesWithClearTexts) {
  // Besides the JSON errors, the payload may not use both args and bytes, and bytes must be
  // standard padded base64; anything else is refused. A raw NUL after the object counts as
  // trailing characters, and one inside a string as a control character.
  const std::pair<std::string, std::string> cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"get_system_ram", "expected value at line 1 column 1"},
      {R"("get_system_ram")", R"(invalid type: string "get_system_ram", expected an object at line 1 column 16)"},
      {R"([{"cmd":"a"}])", "invalid type: sequence, expected an object at line 1 column 0"},
      {R"({"args":{}})", "missing field `cmd`"},
      {R"({"cmd":5})", "invalid type: integer `5`, expected a string at line 1 column 8"},
      {R"({"cmd":"a","cmd":"b"})", "duplicate field `cmd` at line 1 column 16"},
      {R"({"cmd":"a","args":{},"args":{}})", "duplicate field `args` at line 1 column 27"},
      {R"({"cmd":"a","args":{},"bytes":""})", "both `args` and `bytes`"},
      {R"({"cmd":"a","bytes":"AAE"})", "`bytes` is not base64"},
      {R"({"cmd":"a","bytes":"AA=A"})", "`bytes` is not base64"},
      {R"({"cmd":"a","bytes":"AB=="})", "`bytes` is not base64"},
      {R"({"cmd":"a","bytes":"A A="})", "`bytes` is not base64"},
      {R"({"cmd":"a","args":{"x":1,}})", "trailing comma at line 1 column 26"},
      {R"({"cmd":"a"} {})", "trailing characters at line 1 column 13"},
      {std::string(R"({"cmd":"get_system_ram"})") + '\0', "trailing characters at line 1 column 25"},
      {std::string(R"({"cmd":"get_)") + '\0' + R"(system_ram"})", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 13"},
      {"{\"cmd\":\"\xC3\x28\"}", "not UTF-8 text"},
      {"{\"cmd\":\"\xED\xA0\x80\"}", "not UTF-8 text"},
  };
  for (const auto& [text, cause] : cases) {
    auto m = read_bridge_message(text);
    ASSERT_FALSE(m) << text;
    // Every refusal text carries the same prefix, whatever stage refused it.
    EXPECT_EQ(m.error(), "invalid bridge message: " + cause) << text;
  }
}

TEST(BridgeMessage, SizeLimitIsExact) {
  const std::string head = R"({"cmd":"a","args":{"pad":")";
  const std::string tail = R"("}})";
  // The head is 26 bytes and the tail 3, so the padding is 1048576 - 29 = 1048547 'x's for a
  // message of exactly kMaxBridgeMessage bytes.
  std::string at_limit = head + std::string(kMaxBridgeMessage - head.size() - tail.size(), 'x') + tail;
  ASSERT_EQ(at_limit.size(), kMaxBridgeMessage);
  EXPECT_TRUE(read_bridge_message(at_limit));

  // One byte more than the limit is refused, so the limit is inclusive.
  std::string over = head + std::string(kMaxBridgeMessage - head.size() - tail.size() + 1, 'x') + tail;
  auto m = read_bridge_message(over);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), "invalid bridge message: larger than 1048576 bytes");
  // The reader and too_large_refusal() give the same text.
  EXPECT_EQ(m.error(), too_large_refusal());
  // Ten megabytes are refused without being read.
  EXPECT_FALSE(read_bridge_message(std::string(10 * 1024 * 1024, '[')));
}

TEST(BridgeMessage, ServiceArgumentsKeepTheOrderSent) {
  auto m = read_bridge_message(R"({"cmd":"plugin:event|emit","args":{"event":"e","payload":{"z":1,"a":[true]}}})");
  ASSERT_TRUE(m);
  auto args = service_arguments(m->payload);
  ASSERT_TRUE(args);
  const auto* payload = args->find("payload");
  ASSERT_NE(payload, nullptr);
  // The payload's members come back as "z" before "a", the order they were sent.
  EXPECT_EQ(mirvane::json::write_json(*payload), R"({"z":1,"a":[true]})");

  {
    // A byte payload gives a service an empty object as its arguments.
    auto b = read_bridge_message(R"({"cmd":"plugin:app|version","bytes":"AAAA"})");
    ASSERT_TRUE(b);
    auto none = service_arguments(b->payload);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->is_object());
    EXPECT_TRUE(none->as_object().empty());
  }

  // Nesting deeper than the reader's limit is refused for a service (skipped, not built, when the
  // message is read: the application's commands read their arguments on a worker).
  std::string deep = R"({"cmd":"plugin:app|version","args":{"a":)" + std::string(200, '[') + std::string(200, ']') + "}}";
  // The 200 nested arrays pass the message reader, which only skips over the arguments.
  auto d = read_bridge_message(deep);
  ASSERT_TRUE(d);
  auto refused = service_arguments(d->payload);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("invalid bridge message: recursion limit exceeded", 0), 0u) << refused.error();
}

// For both opener values, the script carries the 1048576-byte limit and the refusal texts the C++
// reader uses. It listens for "ostrel:call" events and answers with "ostrel:reply". The opener
// flag appears as a literal true or false in its guard.
TEST(BridgeMessage, RelayScriptCarriesTheBridgeTexts) {
  for (bool opener : {true, false}) {
    std::string script = bridge_relay_script(opener);
    EXPECT_NE(script.find("var LIMIT = 1048576"), std::string::npos);
    EXPECT_NE(script.find(R"("invalid bridge message: larger than 1048576 bytes")"), std::string::npos);
    EXPECT_NE(script.find("\"" + not_a_string_refusal() + "\""), std::string::npos);
    EXPECT_NE(script.find(R"("invalid bridge message: not UTF-8 text")"), std::string::npos);
    EXPECT_NE(script.find(R"(window.addEventListener("ostrel:call")"), std::string::npos);
    EXPECT_NE(script.find(R"(new CustomEvent("ostrel:reply")"), std::string::npos);
    EXPECT_NE(script.find(opener ? "if (!true) return;" : "if (!false) return;"), std::string::npos);
    EXPECT_EQ(script.find("__"), std::string::npos) << "a placeholder is left";
  }
}

}  // namespace
