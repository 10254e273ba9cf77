// The game-services login: the XSTS token and user hash traded at
// {game_services}/authentication/login_with_xbox for the game access token. Body, compact:
//   {"identityToken":"XBL3.0 x={user hash};{xsts token}"}
// Any status; a body that is not MinecraftResponse fails with "error decoding response body".
#pragma once

#include <cstdint>
#include <string>

#include "mirvane/auth/secret.h"
#include "mirvane/auth/sign_in_addresses.h"
#include "mirvane/core/error.h"
#include "mirvane/json/json.h"
#include "mirvane/net/http.h"
#include "platform/result.h"

namespace mirvane::auth {

// Record "MinecraftResponse" (other members skipped).
struct MinecraftResponse {
  std::string username;         // "username", not used
  Secret access_token;          // "access_token": the game access token
  std::uint32_t expires_in = 0; // "expires_in", not used (the expiry comes from the claims)

  friend bool operator==(const MinecraftResponse&, const MinecraftResponse&) = default;
};
MIRVANE_JSON_RECORD(MinecraftResponse)

// "XBL3.0 x={user hash};{xsts token}"
Secret identity_token(const std::string& user_hash, const Secret& xsts_token);
Secret game_login_body(const std::string& user_hash, const Secret& xsts_token);

ostrel::Result<MinecraftResponse, MirvaneError> request_game_login(const std::string& user_hash,
                                                                   const Secret& xsts_token, net::Client& client,
                                                                   const SignInUrls& urls);

}  // namespace mirvane::auth
