/*
 * Binds the JSON keys of the two bridge records to their members and offers thin readers and
 * writers over the record engine. Every key is required except microsoftAccount and clientToken,
 * which may be absent. The array-form readers refuse any value that is not an array up front. The
 * key index functions ask the record's shape for a member's position.
 */
#include "src/bridge/front_end_records.h"

#include "mirvane/json/record.h"
#include "src/bridge/arguments.h"

namespace ostrel::bridge {

// All seven account keys are required, so an account without any one of them, such as clientId,
// fails to read.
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

namespace {

namespace json = mirvane::json;

// A record in its array form only; anything else is the record's invalid type.
template <class T>
json::JsonResult<T> from_array(const json::Value& v, std::string_view expected) {
  // Non-arrays are refused before the engine sees them, since the engine would also accept the
  // object form; the TreeReader only formats the invalid-type error naming `expected`.
  if (!v.is_array()) {
    json::TreeReader r;
    r.invalid_type(v, expected);
    return fail(r.take_error());
  }
  return json::from_value<T>(v);
}

}  // namespace

json::JsonResult<UserSettings> deserialize_user_settings(const json::Value& v) { return json::from_value<UserSettings>(v); }

json::JsonResult<UserSettings> deserialize_user_settings_seq(const json::Value& v) {
  return from_array<UserSettings>(v, "struct UserSettings");
}

std::size_t user_settings_field_key(std::string_view key) {
  // The typed null pointer picks the UserSettings record description, so no object is needed to
  // ask its shape for a key's index; for example, "authMethod" gives 2.
  return mirvane_json_record_of(static_cast<const UserSettings*>(nullptr)).shape().index_of(key);
}

json::JsonResult<MicrosoftAccount> deserialize_microsoft_account(const json::Value& v) {
  return json::from_value<MicrosoftAccount>(v);
}

json::JsonResult<MicrosoftAccount> deserialize_microsoft_account_seq(const json::Value& v) {
  return from_array<MicrosoftAccount>(v, "struct MicrosoftAccount");
}

json::JsonResult<std::optional<MicrosoftAccount>> deserialize_optional_account(const json::Value& v) {
  return json::from_value<std::optional<MicrosoftAccount>>(v);
}

json::JsonResult<std::uint64_t> deserialize_account_exp(const json::Value& v) { return json::from_value<std::uint64_t>(v); }

std::size_t microsoft_account_field_key(std::string_view key) {
  return mirvane_json_record_of(static_cast<const MicrosoftAccount*>(nullptr)).shape().index_of(key);
}

std::string serialize_microsoft_account(const MicrosoftAccount& account) { return mirvane::json::write_json(account); }

Result<UserSettings, std::string> read_settings_argument(const mirvane::json::Value& args, std::string_view command,
                                                         std::string_view key) {
  // This delegates to read_member, so a missing settings key fails with the missing-key cause, and
  // the error is already the full rejection text.
  return bridge::read_member<UserSettings>(args, command, key);
}

}  // namespace ostrel::bridge
