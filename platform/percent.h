// Percent-encoding of address text: hex digits, "%XX" decoding and encoding outside the
// unreserved characters.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The value of one hexadecimal digit (either case), or -1.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` with each "%XX" (two hex digits) turned into that byte; a "%" not followed by two hex
// digits stays as it is. With `plus_is_space` (form encoding) a "+" reads as a space.
std::string percent_decode(std::string_view text, bool plus_is_space = false);

// `text` with every byte outside A-Z a-z 0-9 "-" "." "_" "~" written as "%XX" (upper-case hex);
// with `escape_dots`, "." as well.
std::string percent_encode(std::string_view text, bool escape_dots = false);

}  // namespace ostrel
