/*
 * Parses an absolute address by peeling off its parts from the outside in: the scheme up to the
 * first colon, then the fragment, then the query, then an authority introduced by "//", and the
 * rest is the path. Host and port checks apply only to what the authority yields, and web schemes
 * must have a host. query_value walks a form-encoded query pair by pair and compares decoded keys.
 */
#include "mirvane/auth/url_reader.h"

#include <cctype>

#include "platform/percent.h"

namespace mirvane::auth {

namespace {

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool needs_host(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

ostrel::Unexpected<MirvaneError> url_error(const char* text) {
  return ostrel::fail(MirvaneError(ErrorKind::OAuthUrlParse, text));
}

}  // namespace

ostrel::Result<Url, MirvaneError> parse_url(std::string_view text) {
  // Leading and trailing C0 controls and spaces are not part of an address.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);

  Url url;
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return url_error("relative URL without a base");
  }
  for (std::size_t i = 0; i < colon; ++i) {
    if (!is_scheme_char(text[i])) return url_error("relative URL without a base");
    // Lower-cased, so "HTTPS" still counts as a web scheme in needs_host.
    url.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  std::string_view rest = text.substr(colon + 1);

  // The fragment is cut before the query, so a "?" after "#" stays in the fragment: "a:b#c?d"
  // gives fragment "c?d" and no query.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }

  // With query and fragment already removed, the authority runs from "//" to the first "/" or the
  // end.
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // Anything up to the last "@" is user information and is dropped.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    // The last colon splits off the port, unless the authority contains "]".
    if (const auto pc = authority.rfind(':'); pc != std::string_view::npos && authority.find(']') == std::string_view::npos) {
      host = authority.substr(0, pc);
      std::string_view port = authority.substr(pc + 1);
      // At most five digits, so the running value cannot overflow; "65536" passes this length test
      // and fails the range test below. An empty port, as in "host:", passes and leaves port
      // empty.
      if (port.size() > 5) return url_error("invalid port number");
      unsigned long value = 0;
      for (char c : port) {
        if (c < '0' || c > '9') return url_error("invalid port number");
        value = value * 10 + static_cast<unsigned long>(c - '0');
      }
      if (value > 65535) return url_error("invalid port number");
      url.port = std::string(port);
    }
    if (host.empty() && needs_host(url.scheme)) return url_error("empty host");
    // For a host in brackets only the inner characters are checked, and colons are allowed there.
    const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    for (char c : bracketed ? host.substr(1, host.size() - 2) : host) {
      const bool bad = c == ' ' || c == '#' || c == '%' || c == '/' || c == '<' || c == '>' || c == '?' || c == '@' ||
                       c == '[' || c == '\\' || c == ']' || c == '^' || c == '|' || (c == ':' && !bracketed) ||
                       static_cast<unsigned char>(c) < 0x20;
      if (bad) return url_error("invalid domain character");
    }
    // Lower-cased only after the checks, brackets kept.
    for (char c : host) url.host += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  } else if (needs_host(url.scheme)) {
    return url_error("empty host");
  }
  url.path = std::string(rest);
  return url;
}

std::string form_decode(std::string_view text) { return ostrel::percent_decode(text, true); }

// Returns the value of the first pair whose decoded key matches; a key without "=" gives an empty
// value. Example: "x=1&&state=a%62" with key "state" skips the empty pair between the two "&" and
// returns "ab".
std::optional<std::string> query_value(std::string_view query, std::string_view key) {
  while (true) {
    const auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      std::string_view k = pair.substr(0, eq);
      std::string_view v = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
      if (form_decode(k) == key) return form_decode(v);
    }
    // The last pair has been checked and no "&" is left.
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

}  // namespace mirvane::auth
