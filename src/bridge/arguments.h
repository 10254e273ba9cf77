// Reading a command's arguments from its payload, one reader per argument type. Every failure
// is the complete rejection text: "invalid args `{key}` for command `{command}`: {cause}".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/json/value.h"
#include "platform/result.h"
#include "src/lib/command.h"

namespace ostrel {

struct UserSettings;

// "invalid args `{key}` for command `{command}`: {cause}"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view cause);

// "command {command} missing required key {key}"
std::string missing_key_cause(std::string_view command, std::string_view key);

// Supported T: std::string (required string), std::optional<std::string> (string, null or
// absent), std::uint64_t (required unsigned 64-bit integer), UserSettings (see
// front_end_records.h).
template <class T>
Result<T, std::string> read_command_arg(const CommandCall& call, std::string_view key);

template <>
Result<std::string, std::string> read_command_arg<std::string>(const CommandCall& call, std::string_view key);
template <>
Result<std::optional<std::string>, std::string> read_command_arg<std::optional<std::string>>(const CommandCall& call,
                                                                                           std::string_view key);
template <>
Result<std::uint64_t, std::string> read_command_arg<std::uint64_t>(const CommandCall& call, std::string_view key);
template <>
Result<UserSettings, std::string> read_command_arg<UserSettings>(const CommandCall& call, std::string_view key);

}  // namespace ostrel
