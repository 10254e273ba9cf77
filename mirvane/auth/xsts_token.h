// XSTS authorization: the Xbox Live user token traded at {xsts}/xsts/authorize for an XSTS token
// for the game services and the user hash. Body, members sorted by name at every level, compact:
//   {"Properties":{"SandboxId":"RETAIL","UserTokens":["{user token}"]},
//    "RelyingParty":"rp://api.minecraftservices.com/","TokenType":"JWT"}
// Any status; a body that is not XstsToken fails with "error decoding response body". That
// includes XSTS refusals (an error status with {"XErr":2148916233,...} and no "Token"): their
// code is not reported.
#pragma once

#include <string>
#include <vector>

#include "mirvane/auth/secret.h"
#include "mirvane/auth/sign_in_addresses.h"
#include "mirvane/core/error.h"
#include "mirvane/json/json.h"
#include "mirvane/net/http.h"
#include "platform/result.h"

namespace mirvane::auth {

// Record "Xui": one entry of the display claims.
struct Xui {
  std::string uhs;  // "uhs": the user hash

  friend bool operator==(const Xui&, const Xui&) = default;
};
MIRVANE_JSON_RECORD(Xui)

// Record "DisplayClaims".
struct DisplayClaims {
  std::vector<Xui> xui;  // "xui", may be empty, in reply order

  friend bool operator==(const DisplayClaims&, const DisplayClaims&) = default;
};
MIRVANE_JSON_RECORD(DisplayClaims)

// Record "XstsToken" (other members skipped).
struct XstsToken {
  Secret token;                  // "Token"
  DisplayClaims display_claims;  // "DisplayClaims"

  friend bool operator==(const XstsToken&, const XstsToken&) = default;
};
MIRVANE_JSON_RECORD(XstsToken)

inline constexpr std::string_view NO_XUI_TEXT = "No XUI claims found.";

Secret xsts_body(const Secret& user_token);

ostrel::Result<XstsToken, MirvaneError> request_xsts_token(const Secret& user_token, net::Client& client,
                                                           const SignInUrls& urls);

// The "uhs" of the first xui entry; Authentication "No XUI claims found." when there is none.
ostrel::Result<std::string, MirvaneError> user_hash(const XstsToken& xsts);

}  // namespace mirvane::auth
