/*
 * Builds the XSTS authorize request body from a user token, posts it, and decodes the reply into
 * XstsToken; user_hash then picks the user hash out of that token's display claims.
 * request_xsts_token has to succeed first, because user_hash only reads the XstsToken it returns.
 */
#include "mirvane/auth/xsts_token.h"

#include "mirvane/auth/fetch.h"
#include "mirvane/json/record.h"

namespace mirvane::auth {

// Each member listed here is required, so a reply that lacks Token or DisplayClaims, or an xui
// entry without uhs, fails to decode.
MIRVANE_JSON_RECORD_DEFINE(Xui, "Xui", required("uhs", &Xui::uhs))
MIRVANE_JSON_RECORD_DEFINE(DisplayClaims, "DisplayClaims", required("xui", &DisplayClaims::xui))
MIRVANE_JSON_RECORD_DEFINE(XstsToken, "XstsToken",
                           required("Token", &XstsToken::token),
                           required("DisplayClaims", &XstsToken::display_claims))

Secret xsts_body(const Secret& user_token) {
  json::Value properties;
  properties.set("SandboxId", "RETAIL");
  properties.set("UserTokens", json::Value::Array{json::Value(user_token.reveal())});
  json::Value body;
  body.set("Properties", std::move(properties));
  body.set("RelyingParty", GAME_SERVICES_RELYING_PARTY);
  body.set("TokenType", "JWT");
  return Secret(json::write_json(body));
}

ostrel::Result<XstsToken, MirvaneError> request_xsts_token(const Secret& user_token, net::Client& client,
                                                           const SignInUrls& urls) {
  return post_json(client, urls.xsts, xsts_body(user_token).reveal()).and_then(reply_as<XstsToken>("XstsToken"));
}

ostrel::Result<std::string, MirvaneError> user_hash(const XstsToken& xsts) {
  // An empty xui array still decodes, so the missing claim is caught here rather than by the
  // decoder.
  if (xsts.display_claims.xui.empty()) return ostrel::fail(MirvaneError::authentication(std::string(NO_XUI_TEXT)));
  return xsts.display_claims.xui.front().uhs;
}

}  // namespace mirvane::auth
