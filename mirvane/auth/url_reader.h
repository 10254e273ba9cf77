// A small absolute-URL reader for the sign-in addresses: splits scheme, authority, path, query
// and fragment, checks the host and port of web addresses, and reads query parameters the way a
// form decoder does ("+" is a space, percent escapes are decoded). Error texts:
//   "relative URL without a base"   no scheme (or one that is not letters, digits, "+", "-", ".")
//   "empty host"                    an http(s), ws(s) or ftp address without a host
//   "invalid domain character"      a host with a space or one of #%/:<>?@[\]^|
//   "invalid port number"           a port that is not digits or above 65535
// They come as OAuthUrlParse errors, whose display is the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane::auth {

struct Url {
  std::string scheme;     // lower-cased, without ":"
  std::string host;       // empty for addresses without an authority
  std::string port;       // digits, or empty
  std::string path;
  std::optional<std::string> query;     // after "?", without it
  std::optional<std::string> fragment;  // after "#", without it
};

ostrel::Result<Url, MirvaneError> parse_url(std::string_view text);

// The first value of `key` in a form-encoded query ("a=1&b=2"), decoded; nullopt when absent.
std::optional<std::string> query_value(std::string_view query, std::string_view key);

// Decodes one form-encoded component: "+" is a space, "%XX" a byte; a "%" not followed by two
// hex digits stays as it is.
std::string form_decode(std::string_view text);

}  // namespace mirvane::auth
