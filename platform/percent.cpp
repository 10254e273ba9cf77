/*
 * Converts address text to and from percent-encoding byte by byte. Decoding turns each valid %XX
 * escape into its byte. Encoding writes every byte outside the unreserved set as upper-case %XX.
 */
#include "platform/percent.h"

namespace ostrel {

std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (plus_is_space && c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
               hex_digit_value(text[i + 2]) >= 0) {
      // The test i + 2 < size makes sure both digits exist. For example, "%2F" gives 2*16+15 = 47,
      // which is '/', and i then skips the two digits.
      out += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string percent_encode(std::string_view text, bool escape_dots) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_' || c == '~' || (c == '.' && !escape_dots);
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The loop reads bytes as unsigned char, so the high nibble stays 0 to 15 even above 0x7F. A
      // space (0x20), for example, becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace ostrel
