// The last step of the sign-in chain: the game-services login, the game profile and the token's
// claims, assembled into the signed-in account. The two requests run one after the other; the
// claims are read only after both succeeded.
#pragma once

#include <cstdint>
#include <string>

#include "mirvane/auth/secret.h"
#include "mirvane/auth/sign_in_addresses.h"
#include "mirvane/core/error.h"
#include "mirvane/net/http.h"
#include "platform/result.h"

namespace mirvane::auth {

// The signed-in account, in the member order of the front end's account record.
struct SignedInAccount {
  std::string xuid;      // the token's "xuid" claim
  std::uint64_t exp = 0; // the token's "exp" claim, seconds since the Unix epoch
  std::string uuid;      // the profile's "id", or empty
  std::string username;  // the profile's "name", or empty
  Secret access_token;   // the game access token
  Secret refresh_token;  // the Microsoft refresh token of this sign-in
  std::string client_id; // MICROSOFT_CLIENT_ID

  friend bool operator==(const SignedInAccount&, const SignedInAccount&) = default;
};

// The login goes through `client`; the profile request makes a client of its own.
ostrel::Result<SignedInAccount, MirvaneError> login_game_services(Secret refresh_token, const Secret& xsts_token,
                                                                  const std::string& user_hash, net::Client& client,
                                                                  const SignInUrls& urls);

}  // namespace mirvane::auth
