/*
 * Binds the front end's user settings and Microsoft account records to JSON by field name, with
 * camelCase keys each marked required or optional. It converts these records from parsed values
 * and writes the account to text. It also reads a settings object out of a command's argument
 * object: read_settings_argument finds the key, converts its value with deserialize_user_settings,
 * and wraps either failure in invalid_args_text for that key and command.
 */
#include "src/lib/front_end_records.h"

#include "mirvane/json/record.h"
#include "src/lib/command_args.h"

namespace ostrel {

MIRVANE_JSON_RECORD_DEFINE(MicrosoftAccount, "MicrosoftAccount",
                           required("xuid", &MicrosoftAccount::xuid),
                           required("exp", &MicrosoftAccount::exp),
                           required("uuid", &MicrosoftAccount::uuid),
                           required("username", &MicrosoftAccount::username),
                           required("accessToken", &MicrosoftAccount::access_token),
                           required("refreshToken", &MicrosoftAccount::refresh_token),
                           required("clientId", &MicrosoftAccount::client_id))

MIRVANE_JSON_RECORD_DEFINE(UserSettings, "UserSettings",
                           required("username", &UserSettings::username),
                           required("allocatedRam", &UserSettings::allocated_ram),
                           required("authMethod", &UserSettings::auth_method),
                           optional("microsoftAccount", &UserSettings::microsoft_account),
                           optional("clientToken", &UserSettings::client_token))

mirvane::json::JsonResult<UserSettings> deserialize_user_settings(const mirvane::json::Value& v) {
  return mirvane::json::from_value<UserSettings>(v);
}

mirvane::json::JsonResult<MicrosoftAccount> deserialize_microsoft_account(const mirvane::json::Value& v) {
  return mirvane::json::from_value<MicrosoftAccount>(v);
}

std::string serialize_microsoft_account(const MicrosoftAccount& account) { return mirvane::json::write_json(account); }

Result<UserSettings, std::string> read_settings_argument(const mirvane::json::Value& args, std::string_view command,
                                                         std::string_view key) {
  const mirvane::json::Value* v = args.find(key);
  if (!v) {
    // An absent key and a malformed value both fail through invalid_args_text, differing only in
    // the cause passed.
    return fail(invalid_args_text(key, command, missing_key_cause(command, key)));
  }
  auto settings = deserialize_user_settings(*v);
  // The conversion error's display text becomes that cause.
  if (!settings) return fail(invalid_args_text(key, command, settings.error().display()));
  // The settings are moved out of the result into the returned success.
  return std::move(*settings);
}

}  // namespace ostrel
