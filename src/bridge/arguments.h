// Reading a command's arguments from its payload: one argument (read_arg) or several in one call
// (read_args). Every failure is the complete rejection text:
// "invalid args `{key}` for command `{command}`: {cause}".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "mirvane/json/json.h"
#include "platform/result.h"
#include "src/bridge/command.h"

namespace ostrel::bridge {

// "invalid args `{key}` for command `{command}`: {cause}"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view cause);

// "command {command} missing required key {key}"
std::string missing_key_cause(std::string_view command, std::string_view key);

// The call's argument object, parsed on first use and kept with the call. Fails, naming `key`
// (the argument being read), for a bytes payload ("command {command} expected a value for key
// {key} but the IPC call used a bytes payload") and for a payload that does not parse.
Result<const mirvane::json::Value*, std::string> argument_object(const CommandCall& call, std::string_view key);

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// Reads the member `key` of the argument object `args` of `command` as T: any kind the JSON engine
// reads (std::string, std::uint64_t, records such as UserSettings, ...). A missing key fails with
// missing_key_cause; for std::optional<U> it reads as no value instead, like null.
template <class T>
Result<T, std::string> read_member(const mirvane::json::Value& args, std::string_view command, std::string_view key) {
  const mirvane::json::Value* v = args.find(key);
  if (!v) {
    if constexpr (kIsOptional<T>) {
      return T{};
    } else {
      return fail(invalid_args_text(key, command, missing_key_cause(command, key)));
    }
  }
  auto read = mirvane::json::from_value<T>(*v);
  if (!read) return fail(invalid_args_text(key, command, read.error().display()));
  return std::move(*read);
}

// Reads the argument `key` of the call as T (see read_member).
template <class T>
Result<T, std::string> read_arg(const CommandCall& call, std::string_view key) {
  auto args = argument_object(call, key);
  if (!args) return fail(std::move(args.error()));
  return read_member<T>(**args, call.name, key);
}

template <class T>
using ArgumentKey = std::string_view;

// Reads one argument per key, in order, and stops at the first that cannot be read (its rejection
// text is the error), e.g.
//   auto args = read_args<std::string, std::optional<std::string>>(call, "code", "state");
//   if (!args) return reject_text(args.error());
//   auto& [code, state] = *args;
template <class... T>
Result<std::tuple<T...>, std::string> read_args(const CommandCall& call, ArgumentKey<T>... keys) {
  const std::string_view key_list[] = {keys...};
  std::tuple<std::optional<T>...> read;
  std::string error;
  auto all_read = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return ([&] {
      auto one = read_arg<T>(call, key_list[I]);
      if (!one) {
        error = std::move(one.error());
        return false;
      }
      std::get<I>(read).emplace(std::move(*one));
      return true;
    }() && ...);
  };
  if (!all_read(std::index_sequence_for<T...>{})) return fail(std::move(error));
  return std::apply([](auto&... slot) { return std::tuple<T...>(std::move(*slot)...); }, read);
}

}  // namespace ostrel::bridge
