/*
 * Builds the form of the Microsoft token request for either an authorization code or a refresh
 * token, and posts it to the token address on the caller's client, decoding the reply as MSToken.
 * Both forms carry the same client id, scope and redirect address and differ only in grant_type
 * and in the secret they carry. The form is encoded as a Secret and revealed only into the request
 * body.
 */
#include "mirvane/auth/ms_token.h"

#include "mirvane/auth/fetch.h"
#include "mirvane/json/record.h"

namespace mirvane::auth {

MIRVANE_JSON_RECORD_DEFINE(MSToken, "MSToken",
                           required("access_token", &MSToken::access_token),
                           required("refresh_token", &MSToken::refresh_token))

namespace {
// Wraps a fixed text as a Secret so every form value has the one type FormPairs holds.
Secret text(std::string_view s) { return Secret(std::string(s)); }
}  // namespace

FormPairs code_form(const Secret& code, const SignInUrls& urls) {
  return {
      {"client_id", text(MICROSOFT_CLIENT_ID)},
      {"scope", text(XBOX_LIVE_SCOPE)},
      {"code", code},
      {"grant_type", text("authorization_code")},
      {"redirect_uri", text(urls.redirect)},
  };
}

FormPairs refresh_form(const Secret& refresh_token, const SignInUrls& urls) {
  return {
      {"client_id", text(MICROSOFT_CLIENT_ID)},
      {"scope", text(XBOX_LIVE_SCOPE)},
      {"grant_type", text("refresh_token")},
      {"redirect_uri", text(urls.redirect)},
      {"refresh_token", refresh_token},
  };
}

ostrel::Result<MSToken, MirvaneError> request_ms_token(const FormPairs& form, net::Client& client,
                                                       const SignInUrls& urls) {
  net::Request request;
  request.method = "POST";
  request.url = urls.token;
  request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
  request.body = encode_form(form).reveal();
  // A send failure passes through unchanged; otherwise the reply body is decoded as MSToken.
  return send_capped(client, std::move(request)).and_then(reply_as<MSToken>("MSToken"));
}

}  // namespace mirvane::auth
