/*
 * Builds the compact JSON login body around the identity token, posts it to the game login address
 * and reads the reply as MinecraftResponse whatever its status.
 */
#include "mirvane/auth/game_login.h"

#include "mirvane/auth/fetch.h"
#include "mirvane/json/record.h"

namespace mirvane::auth {

// All three members are required, so a reply lacking expires_in fails even though that member is
// unused.
MIRVANE_JSON_RECORD_DEFINE(MinecraftResponse, "MinecraftResponse",
                           required("username", &MinecraftResponse::username),
                           required("access_token", &MinecraftResponse::access_token),
                           required("expires_in", &MinecraftResponse::expires_in))

Secret identity_token(const std::string& user_hash, const Secret& xsts_token) {
  return Secret("XBL3.0 x=" + user_hash + ";" + xsts_token.reveal());
}

Secret game_login_body(const std::string& user_hash, const Secret& xsts_token) {
  json::Value body;
  body.set("identityToken", identity_token(user_hash, xsts_token).reveal());
  return Secret(json::write_json(body));
}

ostrel::Result<MinecraftResponse, MirvaneError> request_game_login(const std::string& user_hash,
                                                                   const Secret& xsts_token, net::Client& client,
                                                                   const SignInUrls& urls) {
  // and_then decodes the reply only when the POST itself succeeded; otherwise the POST's Http
  // error is returned unchanged.
  return post_json(client, urls.game_login, game_login_body(user_hash, xsts_token).reveal())
      .and_then(reply_as<MinecraftResponse>("MinecraftResponse"));
}

}  // namespace mirvane::auth
