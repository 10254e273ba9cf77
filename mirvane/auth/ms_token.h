// The Microsoft token exchange: an authorization code or a refresh token redeemed at the token
// endpoint for a Microsoft access token and a new refresh token. POST {token}, body the five form
// pairs, form-encoded, with Content-Type "application/x-www-form-urlencoded"; no client secret,
// no other header of its own, no query. Any status; a body that is not MSToken (an OAuth error
// reply among them) fails with "error decoding response body".
#pragma once

#include "mirvane/auth/form.h"
#include "mirvane/auth/secret.h"
#include "mirvane/auth/sign_in_addresses.h"
#include "mirvane/core/error.h"
#include "mirvane/json/json.h"
#include "mirvane/net/http.h"
#include "platform/result.h"

namespace mirvane::auth {

// Record "MSToken": the token reply (other members skipped).
struct MSToken {
  Secret access_token;   // "access_token": the ticket of the Xbox Live user-token request
  Secret refresh_token;  // "refresh_token": becomes the account's refreshToken

  friend bool operator==(const MSToken&, const MSToken&) = default;
};
MIRVANE_JSON_RECORD(MSToken)

// client_id, scope, code, grant_type=authorization_code, redirect_uri.
FormPairs code_form(const Secret& code, const SignInUrls& urls);
// client_id, scope, grant_type=refresh_token, redirect_uri, refresh_token.
FormPairs refresh_form(const Secret& refresh_token, const SignInUrls& urls);

ostrel::Result<MSToken, MirvaneError> request_ms_token(const FormPairs& form, net::Client& client,
                                                       const SignInUrls& urls);

}  // namespace mirvane::auth
