/*
 * Checks how launch settings and Microsoft account records coming from the front end are read, and
 * how accounts are written back. read_settings wraps a settings text in a {"settings": ...} object
 * and reads it with read_settings_argument, so its errors carry the same prefix that launch_ostrel
 * gives. Settings and the nested account are accepted either as an object keyed by member name or
 * as an array in declaration order. The named seq readers take only the array form, and the
 * optional-account reader takes both forms or null. serialize_microsoft_account writes the object
 * form, and that form reads back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "src/bridge/front_end_records.h"
#include "tests/support/recording_app.h"
#include "tests/support/temp_home.h"

namespace ostrel::bridge {
namespace {

namespace json = mirvane::json;

// All seven account members in object form.
const char* kAccount =
    R"({"xuid":"2535","exp":1767225600,"uuid":"0f1e","username":"Steve","accessToken":"at","refreshToken":"rt","clientId":"cid"})";

// Builds the same argument object that launch_ostrel receives, so the settings are read exactly as
// a command argument would be.
Result<UserSettings, std::string> read_settings(const std::string& settings_json) {
  auto args = json::parse_value_text(R"({"settings":)" + settings_json + "}");
  EXPECT_TRUE(args.ok()) << settings_json;
  return read_settings_argument(*args);
}

// The object form may leave out clientToken and microsoftAccount, and unknown keys such as extra
// are skipped. The array form fills all five positions, in the order username, allocatedRam,
// authMethod, microsoftAccount, clientToken, using null for absent ones. A nested account array
// has seven positions, with refreshToken at index 5.
TEST(UserSettingsTest, ReadsBothFormsAndOptionalMembers) {
  auto only_required = read_settings(R"({"username":"Steve","allocatedRam":4,"authMethod":"offline"})");
  ASSERT_TRUE(only_required.ok()) << only_required.error();
  EXPECT_EQ(only_required->username, "Steve");
  EXPECT_EQ(only_required->allocated_ram, 4.0f);
  EXPECT_EQ(only_required->auth_method, "offline");
  EXPECT_FALSE(only_required->microsoft_account);
  EXPECT_FALSE(only_required->client_token);

  auto array = read_settings(R"(["Steve",4.5,"offline",null,null])");
  ASSERT_TRUE(array.ok()) << array.error();
  EXPECT_EQ(array->allocated_ram, 4.5f);
  EXPECT_FALSE(array->microsoft_account);

  auto full = read_settings(std::string(R"({"username":"S","allocatedRam":8,"authMethod":"microsoft","clientToken":"ct","extra":{"a":[1]},"microsoftAccount":)") +
                            kAccount + "}");
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_EQ(full->client_token, "ct");
  ASSERT_TRUE(full->microsoft_account);
  EXPECT_EQ(full->microsoft_account->exp, 1767225600u);
  EXPECT_EQ(full->microsoft_account->client_id, "cid");

  auto nested_array = read_settings(R"(["S",2,"microsoft",["x",1,"u","n","a","r","c"],"t"])");
  ASSERT_TRUE(nested_array.ok()) << nested_array.error();
  EXPECT_EQ(nested_array->microsoft_account->refresh_token, "r");
}

// Rounds to the nearest float: 16777217 is 2^24+1, which a float cannot hold, so it becomes
// 16777216, and 1e39 lies beyond the float range and becomes infinity of the same sign.
TEST(UserSettingsTest, AllocatedRamTakesAnyNumberAsNearestFloat) {
  struct Case {
    const char* number;
    float want;
  } cases[] = {
      {"4", 4.0f},
      {"4.5", 4.5f},
      {"-2", -2.0f},
      {"1e3", 1000.0f},
      {"16777217", 16777216.0f},
      {"1e39", std::numeric_limits<float>::infinity()},
      {"-1e39", -std::numeric_limits<float>::infinity()},
      {"0.1", 0.1f},
  };
  for (const Case& c : cases) {
    auto s = read_settings(std::string(R"({"username":"S","authMethod":"offline","allocatedRam":)") + c.number + "}");
    ASSERT_TRUE(s.ok()) << c.number << ": " << s.error();
    EXPECT_EQ(s->allocated_ram, c.want) << c.number;
  }
}

// Missing required fields are reported in member order, username before authMethod. An array that
// is too short says how many elements the struct needs; one that is too long says fewer were
// expected. Account exp rejects -1 as an invalid value and 1.0 as floating point.
TEST(UserSettingsTest, ReadingErrorsNameTheirCause) {
  const std::string p = "invalid args `settings` for command `launch_ostrel`: ";
  struct Case {
    std::string settings;
    std::string cause;
  } cases[] = {
      {R"({"allocatedRam":4,"authMethod":"offline"})", "missing field `username`"},
      {R"({"allocatedRam":4})", "missing field `username`"},
      {R"({"username":"S","allocatedRam":4})", "missing field `authMethod`"},
      {R"({"username":5,"allocatedRam":"4","authMethod":"offline"})",
       "invalid type: string \"4\", expected f32"},
      {R"({"username":null,"allocatedRam":4,"authMethod":"offline"})", "invalid type: null, expected a string"},
      {R"({"username":"S","allocatedRam":4,"authMethod":"offline","clientToken":7})",
       "invalid type: integer `7`, expected a string"},
      {R"(["S",4,"offline",null])", "invalid length 4, expected struct UserSettings with 5 elements"},
      {R"(["S",4,"offline",null,null,1])", "invalid length 6, expected fewer elements in array"},
      {"true", "invalid type: boolean `true`, expected struct UserSettings"},
      {"4", "invalid type: integer `4`, expected struct UserSettings"},
      {R"({"username":"S","allocatedRam":4,"authMethod":"m","microsoftAccount":"acc"})",
       "invalid type: string \"acc\", expected struct MicrosoftAccount"},
      {R"({"username":"S","allocatedRam":4,"authMethod":"m","microsoftAccount":{"xuid":"x","exp":1,"uuid":"u","username":"n","accessToken":"a","refreshToken":"r"}})",
       "missing field `clientId`"},
      {R"({"username":"S","allocatedRam":4,"authMethod":"m","microsoftAccount":{"xuid":"x","exp":-1,"uuid":"u","username":"n","accessToken":"a","refreshToken":"r","clientId":"c"}})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"username":"S","allocatedRam":4,"authMethod":"m","microsoftAccount":{"xuid":"x","exp":1.0,"uuid":"u","username":"n","accessToken":"a","refreshToken":"r","clientId":"c"}})",
       "invalid type: floating point `1.0`, expected u64"},
      {R"(["S",4,"m",["x",1,"u","n","a","r"],null])",
       "invalid length 6, expected struct MicrosoftAccount with 7 elements"},
      {R"(["S",4,"m",["x",1,"u","n","a","r","c","d"],null])", "invalid length 8, expected fewer elements in array"},
  };
  for (const Case& c : cases) {
    auto s = read_settings(c.settings);
    ASSERT_FALSE(s.ok()) << c.settings;
    EXPECT_EQ(s.error(), p + c.cause) << c.settings;
  }
}

// The single-form readers refuse the other form; the member-key maps are exact.
template <class R>
std::string error_of(const R& result) {
  // Gives "" for a value that reads, so successes and failures share one comparison.
  return result.ok() ? "" : result.error().display();
}

// An object passed to a seq reader is refused as a map, and deserialize_account_exp takes the full
// u64 range.
TEST(FrontEndRecordsTest, NamedReaders) {
  auto v = [](const char* text) { return *json::parse_value_text(text); };
  const char* account_array = R"(["x",1,"u","n","a","r","c"])";
  struct Case {
    std::string what;
    std::string got;   // "" when the value reads
    std::string want;
  } cases[] = {
      {"settings array", error_of(deserialize_user_settings_seq(v(R"(["S",4,"offline",null,null])"))), ""},
      {"settings object", error_of(deserialize_user_settings_seq(v(R"({"username":"S","allocatedRam":4,"authMethod":"o"})"))),
       "invalid type: map, expected struct UserSettings"},
      {"account array", error_of(deserialize_microsoft_account_seq(v(account_array))), ""},
      {"account object", error_of(deserialize_microsoft_account_seq(v(kAccount))),
       "invalid type: map, expected struct MicrosoftAccount"},
      {"optional account, array", error_of(deserialize_optional_account(v(account_array))), ""},
      {"optional account, object", error_of(deserialize_optional_account(v(kAccount))), ""},
      {"optional account, string", error_of(deserialize_optional_account(v(R"("x")"))),
       "invalid type: string \"x\", expected struct MicrosoftAccount"},
      {"exp max", error_of(deserialize_account_exp(v("18446744073709551615"))), ""},
      {"exp -1", error_of(deserialize_account_exp(v("-1"))), "invalid value: integer `-1`, expected u64"},
      {"exp 1.0", error_of(deserialize_account_exp(v("1.0"))), "invalid type: floating point `1.0`, expected u64"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  auto none = deserialize_optional_account(v("null"));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);

  // A key is the member's position in declaration order. A name matching no member, such as
  // snake_case allocated_ram or lower-case clientid, gets one past the last position: 5 for the
  // five settings members and 7 for the seven account members.
  EXPECT_EQ(user_settings_field_key("allocatedRam"), 1u);
  EXPECT_EQ(user_settings_field_key("clientToken"), 4u);
  EXPECT_EQ(user_settings_field_key("allocated_ram"), 5u);
  EXPECT_EQ(microsoft_account_field_key("exp"), 1u);
  EXPECT_EQ(microsoft_account_field_key("clientId"), 6u);
  EXPECT_EQ(microsoft_account_field_key("clientid"), 7u);
}

// The quote in the username and the backslash in the refresh token are escaped, and exp at the u64
// maximum is written as a plain integer.
TEST(MicrosoftAccountTest, WrittenFormHasDeclarationOrder) {
  MicrosoftAccount a{"2535", 18446744073709551615ull, "0f1e", "St\"eve", "at", "rt\\x", "cid"};
  EXPECT_EQ(serialize_microsoft_account(a),
            R"({"xuid":"2535","exp":18446744073709551615,"uuid":"0f1e","username":"St\"eve","accessToken":"at","refreshToken":"rt\\x","clientId":"cid"})");
}

// An account written for the front end comes back inside "settings" unchanged: launch_ostrel
// reads it and only then starts the launch (which here stops at once: its folders cannot be made).
TEST(MicrosoftAccountTest, RoundTripThroughLaunchSettings) {
  testing::TempHome home;
  // A plain file at .local stops the launch from making its folders, so it fails after its first
  // event.
  std::ofstream(home.home() / ".local") << "a file where the launcher folder's parent should be";
  MicrosoftAccount a{"2535", 1767225600, "0f1e", "Steve", "acc.tok", "ref\"tok", "client"};
  const std::string written = serialize_microsoft_account(a);
  const std::string settings =
      R"({"username":"Steve","allocatedRam":6,"authMethod":"microsoft","microsoftAccount":)" + written + "}";

  auto read = read_settings(settings);
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_TRUE(read->microsoft_account);
  // Equal after reading and identical when written again, including the escaped quote in ref"tok,
  // so the reader and the writer agree.
  EXPECT_EQ(*read->microsoft_account, a);
  EXPECT_EQ(serialize_microsoft_account(*read->microsoft_account), written);

  // Argument reading succeeds here, so the failure comes from the launch itself, under the "Failed
  // to launch modpack: " prefix.
  auto call = testing::call_command("launch_ostrel", R"({"settings":)" + settings + "}");
  EXPECT_FALSE(call.ok);
  EXPECT_EQ(call.text().rfind("Failed to launch modpack: ", 0), 0u) << call.text();
  ASSERT_EQ(call.events.size(), 1u);
  EXPECT_EQ(call.events[0].json, R"({"message":"[Launcher:Zund] minecraft Launch function called","type":"launcher"})");

  // Cutting the written account just before clientId and adding three closing braces still gives
  // well-formed JSON, so the only fault is the missing clientId.
  auto broken = testing::call_command(
      "launch_ostrel", R"({"settings":{"username":"S","allocatedRam":6,"authMethod":"microsoft","microsoftAccount":)" +
                           written.substr(0, written.find(",\"clientId\"")) + "}}}");
  EXPECT_EQ(broken.text(), "invalid args `settings` for command `launch_ostrel`: missing field `clientId`");
}

}  // namespace
}  // namespace ostrel::bridge
