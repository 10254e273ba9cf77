/*
 * Pure, case-sensitive, byte-wise checks on addresses and event names, with no percent-decoding or
 * normalisation. The app-page test and the request-path extraction share one parser, so both
 * always agree on what counts as an application address.
 */
#include "shell/uri_checks.h"

#include "mirvane/json/writer.h"

namespace ostrel::shell {

bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string_view> app_request_path(std::string_view uri) {
  // Exactly "app://localhost" followed by a path, query, fragment or nothing; no user info or port.
  if (uri.substr(0, kAppOrigin.size()) != kAppOrigin) return std::nullopt;
  std::string_view rest = uri.substr(kAppOrigin.size());
  if (!rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return std::nullopt;
  std::string_view path = rest.substr(0, rest.find_first_of("?#"));
  return path.empty() ? std::string_view("/") : path;
}

bool is_app_page_uri(std::string_view uri) { return app_request_path(uri).has_value(); }

bool is_external_link_scheme(std::string_view uri) {
  for (std::string_view p : {"http://", "https://", "mailto:", "tel:"}) {
    if (uri.substr(0, p.size()) == p) return true;
  }
  return false;
}

}  // namespace ostrel::shell
