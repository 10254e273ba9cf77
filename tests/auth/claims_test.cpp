#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "mirvane/auth/claims.h"
#include "mirvane/auth/expiry.h"

namespace mirvane::auth {
namespace {

struct ClaimsCase {
  std::string token;
  // Success: the claims; failure: the error kind and its display text.
  bool ok;
  std::string xuid;
  std::uint64_t exp;
  ErrorKind kind;
  std::string display;
};

void check(const ClaimsCase& c) {
  auto r = decode_access_token_claims(c.token);
  ASSERT_EQ(r.ok(), c.ok) << c.token << " -> " << (r.ok() ? std::string("ok") : r.error().display());
  if (c.ok) {
    EXPECT_EQ(r->xuid, c.xuid) << c.token;
    EXPECT_EQ(r->exp, c.exp) << c.token;
  } else {
    EXPECT_EQ(r.error().kind(), c.kind) << c.token;
    EXPECT_EQ(r.error().display(), c.display) << c.token;
    if (c.token.size() > 6) {
      EXPECT_EQ(r.error().display().find(c.token), std::string::npos) << "the token leaks";
    }
  }
}

ClaimsCase good(std::string token, std::string xuid, std::uint64_t exp) {
  return {std::move(token), true, std::move(xuid), exp, ErrorKind::Fail, ""};
}
ClaimsCase bad(std::string token, ErrorKind kind, std::string display) {
  return {std::move(token), false, "", 0, kind, std::move(display)};
}

// Segments: the claims segment is the second; it is base64url, padded as needed, then UTF-8 JSON.
TEST(ClaimsTest, SegmentsAndBase64url) {
  const std::string claims = "eyJ4dWlkIjoiMjUzNTQwNSIsImV4cCI6MTcwMDAwMDAwMCwicm9sZXMiOltdLCJwcm9maWxlcyI6eyJtYyI6IngifX0";
  const ClaimsCase cases[] = {
      good("eyJhbGciOiJIUzI1NiJ9." + claims + ".c2lnbmF0dXJl", "2535405", 1700000000),
      good("header." + claims, "2535405", 1700000000),                 // two segments are enough
      good("h." + claims + ".!!not base64!!.more", "2535405", 1700000000),  // the rest is never read
      good(".eyJ4dWlkIjoiPz4_Pn5-IiwiZXhwIjoxfQ", "?>?>~~", 1),            // '-' is 62, '_' is 63; 4n+2
      good("h.eyJ4dWlkIjoiYT8-Pj8iLCJleHAiOjF9", "a?>>?", 1),               // 4n: no padding needed
      good("h.eyJ4dWlkIjoiYWI_Pz4-PiIsImV4cCI6N30", "ab?\?>>>", 7),          // 4n+3
      good("h.eyJ4dWlkIjoiPz4_Pn5-IiwiZXhwIjoxfQ==", "?>?>~~", 1),          // correct padding kept
      bad("no-dots-at-all", ErrorKind::MalformedToken, "Malformed token: the token has no '.' separator"),
      bad("", ErrorKind::MalformedToken, "Malformed token: the token has no '.' separator"),
      bad("h.", ErrorKind::Json, "EOF while parsing a value at line 1 column 0"),
      bad("h..sig", ErrorKind::Json, "EOF while parsing a value at line 1 column 0"),
      bad("h.eyJ4A", ErrorKind::Base64, "Invalid symbol 61, offset 5."),            // 4n+1
      bad("h.ey*J", ErrorKind::Base64, "Invalid symbol 42, offset 2."),             // outside the alphabet
      bad("h.e=yJAAAA", ErrorKind::Base64, "Invalid symbol 61, offset 1."),         // padding inside
      bad("h.AB=C", ErrorKind::Base64, "Invalid symbol 61, offset 2."),             // symbol after padding
      bad("h.eyJ 4dW", ErrorKind::Base64, "Invalid symbol 32, offset 3."),          // whitespace stays
      bad("h.eB", ErrorKind::Base64, "Invalid last symbol 66, offset 1."),          // trailing bits
      bad("h.e_8", ErrorKind::FromUTF8, "invalid utf-8 sequence of 1 bytes from index 1"),
      bad("h.e-KC", ErrorKind::FromUTF8, "incomplete utf-8 byte sequence from index 1"),
  };
  for (const auto& c : cases) check(c);
}

// The claims JSON: an object with xuid and exp in any order (others skipped) or a two-element
// array; strict types; the reader's text with its position.
TEST(ClaimsTest, ClaimsJson) {
  struct Case {
    std::string json;
    std::string want;  // "ok xuid exp" or the error text
  } cases[] = {
      {R"({"exp":5,"xuid":"x","nested":{"a":[1,{"b":null}]}})", "ok x 5"},
      {" \t\r\n{\"xuid\":\"x\",\"exp\":0}\n ", "ok x 0"},
      {R"({"xuid":"x\u00e9","exp":18446744073709551615})", "ok x\xC3\xA9 18446744073709551615"},
      {R"(["x",9])", "ok x 9"},
      {R"({})", "missing field `xuid` at line 1 column 2"},
      {R"({"exp":1})", "missing field `xuid` at line 1 column 9"},
      {R"({"xuid":"x"})", "missing field `exp` at line 1 column 12"},
      {R"({"xuid":"x","exp":1,"xuid":"x"})", "duplicate field `xuid` at line 1 column 26"},
      {R"({"xuid":"x","exp":1e3})", "invalid type: floating point `1000.0`, expected u64 at line 1 column 21"},
      {R"({"xuid":"x","exp":1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 21"},
      {R"({"xuid":"x","exp":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 20"},
      {R"({"xuid":"x","exp":"1"})", "invalid type: string \"1\", expected u64 at line 1 column 21"},
      {R"({"xuid":"x","exp":null})", "invalid type: null, expected u64 at line 1 column 22"},
      {R"({"xuid":null,"exp":1})", "invalid type: null, expected a string at line 1 column 12"},
      {R"({"xuid":"x","exp":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 38"},
      {R"(["x"])", "invalid length 1, expected struct MCJWTDecoded with 2 elements at line 1 column 5"},
      {R"(["x",1,2])", "trailing characters at line 1 column 8"},
      {R"("x")", "invalid type: string \"x\", expected struct MCJWTDecoded at line 1 column 3"},
      {R"(true)", "invalid type: boolean `true`, expected struct MCJWTDecoded at line 1 column 4"},
      {R"({"xuid":"x","exp":1}x)", "trailing characters at line 1 column 21"},
  };
  for (const auto& c : cases) {
    auto r = parse_jwt_claims(c.json);
    std::string got = r ? "ok " + r->xuid + " " + std::to_string(r->exp) : r.error().display();
    EXPECT_EQ(got, c.want) << c.json;
  }
}

// validate_microsoft_token's check: valid only while exp is after the current whole second.
TEST(ExpiryTest, Boundaries) {
  using namespace std::chrono;
  const std::uint64_t t = 1'700'000'000;
  auto at = [](system_clock::duration since_epoch) {
    return [since_epoch] { return system_clock::time_point(since_epoch); };
  };
  const auto now = at(seconds(t));
  const auto late_in_second = at(seconds(t) + milliseconds(999));
  struct Case {
    std::uint64_t exp;
    WallClock clock;
    bool valid;
  } cases[] = {
      {t, now, false},             // equal to the current second: expired
      {t + 1, now, true},          // one second ahead
      {t - 1, now, false},
      {0, now, false},
      {std::numeric_limits<std::uint64_t>::max(), now, true},
      {t, late_in_second, false},  // the fraction of the second is dropped
      {t + 1, late_in_second, true},
      {0, at(seconds(0)), false},
      {1, at(seconds(0)), true},
      {std::numeric_limits<std::uint64_t>::max(), at(seconds(-5)), false},  // clock before 1970
  };
  for (const auto& c : cases) EXPECT_EQ(token_still_valid(c.exp, c.clock), c.valid) << c.exp;
  EXPECT_FALSE(token_still_valid(0));
  EXPECT_TRUE(token_still_valid(std::numeric_limits<std::uint64_t>::max()));
}

}  // namespace
}  // namespace mirvane::auth
