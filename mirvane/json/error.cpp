/*
 * Renders a JsonError as text, adding line and column only when known.
 */
#include "mirvane/json/error.h"

namespace mirvane::json {

std::string JsonError::display() const {
  if (!has_position()) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace mirvane::json
