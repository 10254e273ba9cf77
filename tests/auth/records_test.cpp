/*
 * Reads each reply record from a whole response body and writes it back, so the round trip shows
 * exactly which fields a record keeps. Fields a record does not know are dropped on reading. A
 * missing required field gives the reader's missing-field text, with the position where the object
 * ended. Number fields reject values outside their width or of the wrong type. An MSToken also
 * reads from an array of its fields in order.
 */
#include <gtest/gtest.h>

#include "mirvane/auth/game_login.h"
#include "mirvane/auth/game_profile.h"
#include "mirvane/auth/ms_token.h"
#include "mirvane/auth/xbox_user_token.h"
#include "mirvane/auth/xsts_token.h"

namespace mirvane::auth {
namespace {

// Each reply record read from a whole body: "ok" plus its written form, or the reader's text.
template <class T>
std::string read_as(std::string_view body) {
  // Parses the whole body as T. On success the result is written back, so any field the record
  // drops shows by its absence; on failure the error's display text is returned.
  auto r = json::parse_json<T>(body);
  return r ? "ok " + json::write_json(*r) : r.error().display();
}

// Error replies from the token services lack the token fields, so they fail as a missing field
// rather than being read as errors. The XSTS record keeps an empty xui list, drops xui keys other
// than uhs, and rejects a null list.
TEST(ReplyRecordsTest, TokenReplies) {
  struct Case {
    std::string (*read)(std::string_view);
    std::string body, want;
  } cases[] = {
      {read_as<MSToken>, R"({"token_type":"bearer","expires_in":86400,"scope":"s","access_token":"A","refresh_token":"R","user_id":"u"})",
       R"(ok {"access_token":"A","refresh_token":"R"})"},
      {read_as<MSToken>, R"(["A","R"])", R"(ok {"access_token":"A","refresh_token":"R"})"},
      {read_as<MSToken>, R"({"access_token":null,"refresh_token":"R"})",
       "invalid type: null, expected a string at line 1 column 20"},
      {read_as<MSToken>, R"({"access_token":"A"})", "missing field `refresh_token` at line 1 column 20"},
      {read_as<MSToken>, R"({"error":"invalid_grant","error_description":"The code has expired."})",
       "missing field `access_token` at line 1 column 69"},
      {read_as<XboxToken>, R"({"IssueInstant":"2024-01-01T00:00:00Z","NotAfter":"2024-01-15T00:00:00Z","Token":"U","DisplayClaims":{"xui":[{"uhs":"h"}]}})",
       R"(ok {"IssueInstant":"2024-01-01T00:00:00Z","NotAfter":"2024-01-15T00:00:00Z","Token":"U"})"},
      {read_as<XboxToken>, R"({"NotAfter":"n","Token":"U"})", "missing field `IssueInstant` at line 1 column 28"},
      {read_as<XstsToken>, R"({"Token":"X","DisplayClaims":{"xui":[]}})", R"(ok {"Token":"X","DisplayClaims":{"xui":[]}})"},
      {read_as<XstsToken>, R"({"Token":"X","DisplayClaims":{"xui":[{"uhs":"1"},{"uhs":"2","gtg":"g"}]}})",
       R"(ok {"Token":"X","DisplayClaims":{"xui":[{"uhs":"1"},{"uhs":"2"}]}})"},
      {read_as<XstsToken>, R"({"Token":"X","DisplayClaims":{"xui":null}})",
       "invalid type: null, expected a sequence at line 1 column 40"},
      {read_as<XstsToken>, R"({"Token":"X","DisplayClaims":{"xui":[{}]}})", "missing field `uhs` at line 1 column 39"},
      {read_as<XstsToken>, R"({"Identity":"0","XErr":2148916233,"Message":"","Redirect":"https://start.ui.xboxlive.com/CreateAccount"})",
       "missing field `Token` at line 1 column 104"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.body), c.want) << c.body;
}

// expires_in is an unsigned 32-bit field: -1 and 4294967296 fail as invalid values and 1.5 fails
// as a wrong type. Every profile field is optional and null reads as absent, but skins and capes
// require their own fields. A not-found reply reads as a profile holding path, error and
// errorMessage.
TEST(ReplyRecordsTest, GameServicesReplies) {
  struct Case {
    std::string (*read)(std::string_view);
    std::string body, want;
  } cases[] = {
      {read_as<MinecraftResponse>, R"({"username":"u","roles":[],"access_token":"G","token_type":"Bearer","expires_in":86400})",
       R"(ok {"username":"u","access_token":"G","expires_in":86400})"},
      {read_as<MinecraftResponse>, R"({"username":"u","access_token":"G","expires_in":-1})",
       "invalid value: integer `-1`, expected u32 at line 1 column 50"},
      {read_as<MinecraftResponse>, R"({"username":"u","access_token":"G","expires_in":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 58"},
      {read_as<MinecraftResponse>, R"({"username":"u","access_token":"G","expires_in":1.5})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 51"},
      {read_as<MinecraftResponse>, R"({"access_token":"G","expires_in":1})", "missing field `username` at line 1 column 35"},
      {read_as<UserProfile>, R"({})", R"(ok {})"},
      {read_as<UserProfile>, R"({"id":"069a79f444e94726a5befca90e38aaf5","name":"Notch","skins":[{"id":"s","state":"ACTIVE","url":"u","variant":"CLASSIC","textureKey":"k"}],"capes":[],"profileActions":{}})",
       R"(ok {"id":"069a79f444e94726a5befca90e38aaf5","name":"Notch","skins":[{"id":"s","state":"ACTIVE","url":"u","variant":"CLASSIC"}],"capes":[]})"},
      {read_as<UserProfile>, R"({"skins":null,"capes":null,"id":null})", R"(ok {})"},
      {read_as<UserProfile>, R"({"skins":[{"id":"s","state":"ACTIVE","url":"u"}]})",
       "missing field `variant` at line 1 column 47"},
      {read_as<UserProfile>, R"({"capes":[{"id":"c","state":"ACTIVE"}]})", "missing field `url` at line 1 column 37"},
      {read_as<UserProfile>, R"({"path":"/minecraft/profile","errorType":"NOT_FOUND","error":"NOT_FOUND","errorMessage":"m","developerMessage":"d"})",
       R"(ok {"path":"/minecraft/profile","error":"NOT_FOUND","errorMessage":"m"})"},
  };
  // Each case carries its own record's reader, so one loop covers the mixed record types.
  for (const auto& c : cases) EXPECT_EQ(c.read(c.body), c.want) << c.body;
}

}  // namespace
}  // namespace mirvane::auth
