// The game access token's claims: the player's xuid and the token's expiry, read from the
// token's second '.'-separated segment (base64url, then UTF-8 JSON). The header and signature are
// neither decoded nor checked. Failures, as MirvaneError display texts:
//   MalformedToken  "Malformed token: the token has no '.' separator"
//   Base64          "Invalid symbol {byte}, offset {i}."  "Invalid input length: {n}"
//                   "Invalid last symbol {byte}, offset {i}."  "Invalid padding"
//   FromUTF8        "invalid utf-8 sequence of {n} bytes from index {i}"
//                   "incomplete utf-8 byte sequence from index {i}"
//   Json            the JSON reader's text with its position, e.g.
//                   "missing field `exp` at line 1 column 14"
// No text ever holds the token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "mirvane/json/json.h"
#include "platform/result.h"

namespace mirvane::auth {

// Record "MCJWTDecoded": the claims kept; every other claim is skipped.
struct MCJWTDecoded {
  std::string xuid;       // "xuid"
  std::uint64_t exp = 0;  // "exp": seconds since the Unix epoch

  friend bool operator==(const MCJWTDecoded&, const MCJWTDecoded&) = default;
};
MIRVANE_JSON_RECORD(MCJWTDecoded)

// Base64 with the standard alphabet after '-' -> '+' and '_' -> '/', padded with '=' to a
// multiple of four; canonical padding and zero trailing bits required. Error kind Base64.
ostrel::Result<std::string, MirvaneError> normalize_base64url(std::string_view segment);

// The FromUTF8 text of `bytes`, or nullopt when they are well-formed UTF-8.
std::optional<std::string> utf8_error_text(std::string_view bytes);

// Reads the claims JSON text (whitespace around the value allowed; object or two-element array).
json::JsonResult<MCJWTDecoded> parse_jwt_claims(std::string_view text);

// The claims of a token (the token is borrowed and appears in no error).
ostrel::Result<MCJWTDecoded, MirvaneError> decode_access_token_claims(std::string_view token);

}  // namespace mirvane::auth
