#include "shell/json_text.h"

#include <cstdio>

namespace ostrel::shell {

// Helpers for text the shell writes and checks. json_quote makes a JSON string literal, and the
// three predicates check an event name, an app page address and an outside link by plain character
// and prefix comparison.
std::string json_quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
          // The UTF-8 forms of U+2028 and U+2029 are written as escapes, so the output holds
          // neither character raw.
          out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool is_app_page_uri(std::string_view uri) {
  // Exactly "app://localhost" followed by a path, query or nothing; no user info or port.
  if (uri.substr(0, kAppOrigin.size()) != kAppOrigin) return false;
  std::string_view rest = uri.substr(kAppOrigin.size());
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

bool is_external_link_scheme(std::string_view uri) {
  for (std::string_view p : {"http://", "https://", "mailto:", "tel:"}) {
    if (uri.substr(0, p.size()) == p) return true;
  }
  return false;
}

}  // namespace ostrel::shell
