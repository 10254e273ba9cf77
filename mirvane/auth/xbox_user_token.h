// The Xbox Live user token: the Microsoft access token traded at {xbox_user_auth}/user/authenticate.
// Body, members sorted by name at every level, compact:
//   {"Properties":{"AuthMethod":"RPS","RpsTicket":"{access token}","SiteName":"user.auth.xboxlive.com"},
//    "RelyingParty":"http://auth.xboxlive.com","TokenType":"JWT"}
// Any status; a body that is not XboxToken fails with "error decoding response body".
#pragma once

#include <string>

#include "mirvane/auth/secret.h"
#include "mirvane/auth/sign_in_addresses.h"
#include "mirvane/core/error.h"
#include "mirvane/json/json.h"
#include "mirvane/net/http.h"
#include "platform/result.h"

namespace mirvane::auth {

// Record "XboxToken" (other members skipped).
struct XboxToken {
  std::string issue_instant;  // "IssueInstant", not used
  std::string not_after;      // "NotAfter", not used
  Secret token;               // "Token": the Xbox Live user token

  friend bool operator==(const XboxToken&, const XboxToken&) = default;
};
MIRVANE_JSON_RECORD(XboxToken)

// The request body for `access_token` (a Secret: it carries the token).
Secret xbox_user_token_body(const Secret& access_token);

ostrel::Result<XboxToken, MirvaneError> request_xbox_user_token(const Secret& access_token, net::Client& client,
                                                                const SignInUrls& urls);

}  // namespace mirvane::auth
