/*
 * Turns one page message into a BridgeMessage. The size check comes first, then the UTF-8 check,
 * and only then does the strict reader walk the top-level object once. It keeps cmd and bytes as
 * strings and args as a slice of the original text. A bytes payload is decoded from base64 here,
 * and the args text is parsed again later by service_arguments into a value tree. Every refusal is
 * kInvalidMessage followed by its cause.
 */
#include "shell/call_message.h"

#include <array>
#include <cstdint>
#include <optional>

#include "mirvane/json/reader.h"
#include "platform/utf8.h"

namespace ostrel::shell {

namespace {

using mirvane::json::Input;
using mirvane::json::Reader;
using mirvane::json::Value;

Unexpected<std::string> refuse(std::string_view cause) { return fail(std::string(kInvalidMessage) + std::string(cause)); }

// Standard base64 with its padding; anything else is no base64.
std::optional<std::string> decode_base64(std::string_view text) {
  // Built once: each of the 64 alphabet characters maps to its value 0 to 63 and every other byte
  // to -1, including '=', which is only counted as padding.
  static const std::array<signed char, 256> kDigit = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
  }();
  // Example: "TWE=" has one pad, so its three digits 19, 22 and 4 give the bytes 77 and 97 ("Ma"),
  // with two zero bits left over.
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int have = 0;
  for (std::size_t i = 0; i < text.size() - pad; ++i) {
    int d = kDigit[static_cast<unsigned char>(text[i])];
    if (d < 0) return std::nullopt;
    // bits only grows, and as an unsigned value it wraps; only its low have + 8 bits are ever
    // read, so the lost high bits never matter.
    bits = (bits << 6) | static_cast<std::uint32_t>(d);
    if ((have += 6) >= 8) {
      have -= 8;
      out.push_back(static_cast<char>((bits >> have) & 0xFF));
    }
  }
  // The bits left over after the last byte must be zero (one spelling per byte string).
  if ((bits & ((1u << have) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace

std::string not_a_string_refusal() {
  return std::string(kInvalidMessage) + "not a string (each call is one JSON text of {cmd, args})";
}

std::string too_large_refusal() {
  return std::string(kInvalidMessage) + "larger than " + std::to_string(kMaxBridgeMessage) + " bytes";
}

std::string not_text_refusal() { return std::string(kInvalidMessage) + "not UTF-8 text"; }

Result<BridgeMessage, std::string> read_bridge_message(std::string_view text) {
  if (text.size() > kMaxBridgeMessage) return fail(too_large_refusal());
  if (!is_valid_utf8(text)) return fail(not_text_refusal());

  Reader r(text, Input::Text);
  std::optional<std::string> name;
  std::optional<std::string_view> args;  // the text of "args" when it is an object
  // Kept apart from args because an args that is not an object leaves args empty, yet it still
  // counts for the duplicate check and for the args-with-bytes refusal.
  bool seen_args = false;
  std::optional<std::string> bytes;
  auto first_time = [&](std::string_view key) {
    bool repeated = (key == "cmd" && name) || (key == "args" && seen_args) || (key == "bytes" && bytes);
    return repeated ? r.fail("duplicate field `" + std::string(key) + "`") : true;
  };
  auto member = [&](std::string_view key) {
    if (key == "cmd" || key == "bytes") {
      if (r.peek() != '"') return r.invalid_type("a string");
      std::string s;
      if (!r.read_string(s)) return false;
      (key == "cmd" ? name : bytes) = std::move(s);
      return true;
    }
    if (key != "args") return r.skip_value();
    seen_args = true;
    const bool object = r.peek() == '{';
    const std::size_t start = r.offset();
    if (!r.skip_value()) return false;
    // args is a view into text, so it is copied into the message below before this function
    // returns.
    if (object) args = text.substr(start, r.offset() - start);
    return true;
  };
  bool ok = r.peek() == '{' ? r.for_each_member(first_time, member) && r.finish() : r.invalid_type("an object");
  if (!ok) return refuse(r.take_error().display());
  if (!name) return refuse("missing field `cmd`");
  if (seen_args && bytes) return refuse("both `args` and `bytes`");

  BridgeMessage m;
  m.name = std::move(*name);
  if (bytes) {
    auto decoded = decode_base64(*bytes);
    if (!decoded) return refuse("`bytes` is not base64");
    m.payload.is_bytes = true;
    m.payload.data = std::move(*decoded);
  } else {
    // Missing or non-object arguments read as no arguments at all.
    m.payload.data = args ? std::string(*args) : "{}";
  }
  return m;
}

Result<Value, std::string> service_arguments(const bridge::InvokePayload& payload) {
  // The bytes never reach the reader; the stored args text is parsed once more, and a failure gets
  // the reader's message.
  if (payload.is_bytes) return Value(Value::Object{});
  Reader r(payload.data, Input::Text);
  Value v;
  if (!r.buffer(v) || !r.finish()) return refuse(r.take_error().display());
  return v;
}

}  // namespace ostrel::shell
