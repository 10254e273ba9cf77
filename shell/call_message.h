// The command bridge's message: one JSON text per call, read with the strict JSON reader before
// anything runs. No GTK here, so the rules are testable on their own.
//
// The text is an object with the members
//   "cmd"    the command's full name (a JSON string; every character counts, NUL included)
//   "args"   the arguments object; absent, or not an object, reads as {}
//   "bytes"  instead of "args": a raw byte payload in standard base64 (no argument can be read
//            from it; the application's commands answer that with their invalid-args text)
// Other members are ignored; a repeated member is refused. A text longer than
// kMaxBridgeMessage bytes is refused before it is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mirvane/json/value.h"
#include "platform/result.h"
#include "src/bridge/invoke.h"

namespace ostrel::shell {

inline constexpr std::size_t kMaxBridgeMessage = 1024 * 1024;

// The start of every refusal text of a message the bridge cannot read.
inline constexpr std::string_view kInvalidMessage = "invalid bridge message: ";

struct BridgeMessage {
  std::string name;
  bridge::InvokePayload payload;  // the "args" object's text as sent, or the decoded bytes
};

// Reads `text`. Refusals (kInvalidMessage followed by the cause):
//   "larger than 1048576 bytes"
//   "not UTF-8 text"
//   the reader's message with its position, e.g. "EOF while parsing an object at line 1 column 9"
//   "missing field `cmd`", "duplicate field `args`", "both `args` and `bytes`"
//   "`bytes` is not base64"
Result<BridgeMessage, std::string> read_bridge_message(std::string_view text);

// The refusal for a message that is not a string (the bridge does not look into it), for one
// longer than kMaxBridgeMessage bytes, and for one that is not text (not UTF-8, or holding a lone
// surrogate).
std::string not_a_string_refusal();
std::string too_large_refusal();
std::string not_text_refusal();

// The arguments of a service command as a value tree (members in the order sent, nesting limited
// to 127 levels); an empty object for a byte payload. Refusals as above.
Result<mirvane::json::Value, std::string> service_arguments(const bridge::InvokePayload& payload);

}  // namespace ostrel::shell
