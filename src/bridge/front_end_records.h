// The records that cross the command bridge: the launch settings the front end sends, and the
// signed-in account that the sign-in commands return (and the front end sends back inside the
// settings). Both are read from the already parsed argument object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/json/json.h"
#include "platform/result.h"

namespace ostrel::bridge {

struct MicrosoftAccount {
  std::string xuid;           // "xuid": the player's Xbox user identifier
  std::uint64_t exp = 0;      // "exp": game token expiry, seconds since the Unix epoch
  std::string uuid;           // "uuid": game profile identifier
  std::string username;       // "username": game name
  std::string access_token;   // "accessToken"
  std::string refresh_token;  // "refreshToken"
  std::string client_id;      // "clientId"

  friend bool operator==(const MicrosoftAccount&, const MicrosoftAccount&) = default;
};
MIRVANE_JSON_RECORD(MicrosoftAccount)

struct UserSettings {
  std::string username;                              // "username": name for offline play
  float allocated_ram = 0;                           // "allocatedRam": GiB as the player set it
  std::string auth_method;                           // "authMethod": "microsoft" or anything else (offline)
  std::optional<MicrosoftAccount> microsoft_account;  // "microsoftAccount"
  std::optional<std::string> client_token;           // "clientToken": kept by the front end, unused here
};
MIRVANE_JSON_RECORD(UserSettings)

// UserSettings from a parsed value in the object or array form.
mirvane::json::JsonResult<UserSettings> deserialize_user_settings(const mirvane::json::Value& v);
// UserSettings from its array form only (five elements in declaration order).
mirvane::json::JsonResult<UserSettings> deserialize_user_settings_seq(const mirvane::json::Value& v);
// Member index of a UserSettings key: "username" 0, "allocatedRam" 1, "authMethod" 2,
// "microsoftAccount" 3, "clientToken" 4; any other key 5 (ignored when reading).
std::size_t user_settings_field_key(std::string_view key);

// MicrosoftAccount from a parsed value in the object or array form.
mirvane::json::JsonResult<MicrosoftAccount> deserialize_microsoft_account(const mirvane::json::Value& v);
// MicrosoftAccount from its array form only (seven elements in declaration order).
mirvane::json::JsonResult<MicrosoftAccount> deserialize_microsoft_account_seq(const mirvane::json::Value& v);
// None for null, otherwise an account in either form.
mirvane::json::JsonResult<std::optional<MicrosoftAccount>> deserialize_optional_account(const mirvane::json::Value& v);
// The account's "exp": an integer from 0 to 2^64-1 (no fraction, no exponent).
mirvane::json::JsonResult<std::uint64_t> deserialize_account_exp(const mirvane::json::Value& v);
// Member index of a MicrosoftAccount key: "xuid" 0, "exp" 1, "uuid" 2, "username" 3,
// "accessToken" 4, "refreshToken" 5, "clientId" 6; any other key 7 (ignored when reading).
std::size_t microsoft_account_field_key(std::string_view key);

// The account as the compact JSON text of a command result, members in declaration order.
std::string serialize_microsoft_account(const MicrosoftAccount& account);

// Reads the member `key` ("settings") of a command's argument object as UserSettings. Failures
// are the complete rejection text "invalid args `settings` for command `launch_ostrel`: {cause}".
Result<UserSettings, std::string> read_settings_argument(const mirvane::json::Value& args,
                                                         std::string_view command = "launch_ostrel",
                                                         std::string_view key = "settings");

}  // namespace ostrel::bridge
