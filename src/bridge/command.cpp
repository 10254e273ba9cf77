#include "src/bridge/command.h"

#include "mirvane/json/writer.h"

namespace ostrel::bridge {

std::string json_string(std::string_view text) {
  std::string out;
  mirvane::json::append_escaped(out, text);
  return out;
}

Unexpected<std::string> reject_text(std::string_view text) { return fail(json_string(text)); }

}  // namespace ostrel::bridge
