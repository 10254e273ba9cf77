/*
 * Builds the JSON body of the Xbox Live user-token request around the Microsoft access token and
 * posts it to the Xbox user-auth address on the caller's client, decoding the reply as XboxToken.
 * The body is returned as a Secret because it embeds the access token.
 */
#include "mirvane/auth/xbox_user_token.h"

#include "mirvane/auth/fetch.h"
#include "mirvane/json/record.h"

namespace mirvane::auth {

MIRVANE_JSON_RECORD_DEFINE(XboxToken, "XboxToken",
                           required("IssueInstant", &XboxToken::issue_instant),
                           required("NotAfter", &XboxToken::not_after),
                           required("Token", &XboxToken::token))

Secret xbox_user_token_body(const Secret& access_token) {
  json::Value properties;
  properties.set("AuthMethod", "RPS");
  // The access token goes into "RpsTicket" as it is, with no prefix.
  properties.set("RpsTicket", access_token.reveal());
  properties.set("SiteName", XBOX_SITE_NAME);
  json::Value body;
  body.set("Properties", std::move(properties));
  body.set("RelyingParty", XBOX_AUTH_RELYING_PARTY);
  body.set("TokenType", "JWT");
  return Secret(json::write_json(body));
}

ostrel::Result<XboxToken, MirvaneError> request_xbox_user_token(const Secret& access_token, net::Client& client,
                                                                const SignInUrls& urls) {
  // A failure of the post and a reply that does not decode as XboxToken both come back as the
  // error.
  return post_json(client, urls.xbox_user_auth, xbox_user_token_body(access_token).reveal())
      .and_then(reply_as<XboxToken>("XboxToken"));
}

}  // namespace mirvane::auth
