/*
 * Builds the rejection texts for unreadable arguments, and parses a call's payload once into an
 * argument object that every later read reuses.
 */
#include "src/bridge/arguments.h"

namespace ostrel::bridge {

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

Result<const mirvane::json::Value*, std::string> argument_object(const CommandCall& call, std::string_view key) {
  if (call.payload.is_bytes) {
    return fail(invalid_args_text(key, call.name,
                                  "command " + call.name + " expected a value for key " + std::string(key) +
                                      " but the IPC call used a bytes payload"));
  }
  // Parsing happens only on the first read, and its result is stored in the call whether it
  // succeeded or failed, so a bad payload fails every later read with the same cause.
  if (!call.parsed_args) call.parsed_args = mirvane::json::parse_value_text(call.payload.data);
  const auto& parsed = *call.parsed_args;
  if (!parsed) return fail(invalid_args_text(key, call.name, parsed.error().display()));
  return &parsed.value();
}

}  // namespace ostrel::bridge
