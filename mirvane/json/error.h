// JsonError: the one error value of JSON reading and writing.
#pragma once

#include <cstddef>
#include <string>

namespace mirvane::json {

struct JsonError {
  std::string message;
  // Line (from 1) and column (bytes of that line consumed) where the fault was noticed.
  // line == 0 means the error carries no position (errors from a parsed value tree, or
  // errors not yet placed by the enclosing reader).
  std::size_t line = 0;
  std::size_t column = 0;

  bool has_position() const { return line != 0; }
  // "message at line L column C", or the message alone when there is no position.
  std::string display() const;

  static JsonError at(std::string message, std::size_t line, std::size_t column) {
    return JsonError{std::move(message), line, column};
  }
  static JsonError plain(std::string message) { return JsonError{std::move(message), 0, 0}; }
};

}  // namespace mirvane::json
