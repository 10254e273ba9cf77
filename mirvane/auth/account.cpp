/*
 * Runs three steps on one token: the game login through the caller's client, then the profile
 * fetch with the access token the login returned, then decoding that same token's claims. The
 * first failing step's error is returned unchanged, and later steps never run.
 */
#include "mirvane/auth/account.h"

#include "mirvane/auth/claims.h"
#include "mirvane/auth/game_login.h"
#include "mirvane/auth/game_profile.h"

namespace mirvane::auth {

ostrel::Result<SignedInAccount, MirvaneError> login_game_services(Secret refresh_token, const Secret& xsts_token,
                                                                  const std::string& user_hash, net::Client& client,
                                                                  const SignInUrls& urls) {
  auto login = request_game_login(user_hash, xsts_token, client, urls);
  if (!login) return ostrel::fail(std::move(login.error()));
  auto profile = request_game_profile(login->access_token, urls);
  if (!profile) return ostrel::fail(std::move(profile.error()));
  auto claims = decode_access_token_claims(login->access_token.reveal());
  if (!claims) return ostrel::fail(std::move(claims.error()));

  SignedInAccount account;
  account.xuid = std::move(claims->xuid);
  account.exp = claims->exp;
  // A profile without an id or name still yields an account, with an empty uuid or username.
  account.uuid = profile->id.value_or(std::string());
  account.username = profile->name.value_or(std::string());
  account.access_token = std::move(login->access_token);
  account.refresh_token = std::move(refresh_token);
  account.client_id = std::string(MICROSOFT_CLIENT_ID);
  return account;
}

}  // namespace mirvane::auth
