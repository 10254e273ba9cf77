#include "src/lib/command.h"

#include "mirvane/json/writer.h"

namespace ostrel {

std::string json_string(std::string_view text) {
  std::string out;
  mirvane::json::append_escaped(out, text);
  return out;
}

Unexpected<std::string> reject_text(std::string_view text) { return fail(json_string(text)); }

std::string not_available_text(std::string_view command) {
  return "command " + std::string(command) + " is not available yet in this build";
}

}  // namespace ostrel
