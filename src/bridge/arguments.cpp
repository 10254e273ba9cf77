#include "src/lib/command_args.h"

#include "mirvane/json/kinds.h"
#include "src/lib/front_end_records.h"

namespace ostrel {

namespace json = mirvane::json;

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view cause) {
  std::string out = "invalid args `";
  out += key;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += cause;
  return out;
}

std::string missing_key_cause(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

namespace {

// The call's arguments, parsed once per call; a failure names the argument being read.
Result<const json::Value*, std::string> parse_args(const CommandCall& call, std::string_view key) {
  if (call.payload.is_bytes) {
    return fail(invalid_args_text(key, call.name,
                                  "command " + call.name + " expected a value for key " + std::string(key) +
                                      " but the IPC call used a bytes payload"));
  }
  if (!call.parsed_args) call.parsed_args = json::parse_value_text(call.payload.data);
  const auto& parsed = *call.parsed_args;
  if (!parsed) return fail(invalid_args_text(key, call.name, parsed.error().display()));
  return &parsed.value();
}

// Reads the argument `key` as kind T; `absent` is its value when the key is missing (nullopt:
// the key is required).
template <class T>
Result<T, std::string> read_kind(const CommandCall& call, std::string_view key, std::optional<T> absent) {
  auto args = parse_args(call, key);
  if (!args) return fail(std::move(args.error()));
  const json::Value* v = (*args)->find(key);
  if (!v) {
    if (absent) return std::move(*absent);
    return fail(invalid_args_text(key, call.name, missing_key_cause(call.name, key)));
  }
  json::TreeReader reader;
  T out{};
  if (!json_read(reader, *v, out)) return fail(invalid_args_text(key, call.name, reader.error().display()));
  return out;
}

}  // namespace

template <>
Result<std::string, std::string> read_command_arg<std::string>(const CommandCall& call, std::string_view key) {
  return read_kind<std::string>(call, key, std::nullopt);
}

template <>
Result<std::optional<std::string>, std::string> read_command_arg<std::optional<std::string>>(const CommandCall& call,
                                                                                           std::string_view key) {
  // An absent key reads as no value, like null.
  return read_kind<std::optional<std::string>>(call, key, std::optional<std::optional<std::string>>(std::in_place));
}

template <>
Result<std::uint64_t, std::string> read_command_arg<std::uint64_t>(const CommandCall& call, std::string_view key) {
  return read_kind<std::uint64_t>(call, key, std::nullopt);
}

template <>
Result<UserSettings, std::string> read_command_arg<UserSettings>(const CommandCall& call, std::string_view key) {
  auto args = parse_args(call, key);
  if (!args) return fail(std::move(args.error()));
  return read_settings_argument(**args, call.name, key);
}

}  // namespace ostrel
