/*
 * Percent-encodes each key and value byte by byte and joins the pairs with '&' into one Secret.
 */
#include "mirvane/auth/form.h"

namespace mirvane::auth {

void append_form_encoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    // Bytes are read as unsigned, so a UTF-8 byte such as 0xC3 becomes "%C3".
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
                      c == '-' || c == '.' || c == '_';
    if (keep) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

Secret encode_form(const FormPairs& pairs) {
  std::string out;
  bool first = true;
  for (const FormPair& p : pairs) {
    // No '&' goes before the first pair, and an empty list gives an empty string.
    if (!first) out += '&';
    first = false;
    append_form_encoded(out, p.key);
    out += '=';
    append_form_encoded(out, p.value.reveal());
  }
  return Secret(std::move(out));
}

}  // namespace mirvane::auth
