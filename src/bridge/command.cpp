/*
 * Turns plain rejection text into a JSON string literal used as the error.
 */
#include "src/bridge/command.h"

#include "mirvane/json/writer.h"

namespace ostrel::bridge {

Unexpected<std::string> reject_text(std::string_view text) { return fail(json_string(text)); }

}  // namespace ostrel::bridge
