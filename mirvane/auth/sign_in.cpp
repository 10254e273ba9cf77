/*
 * Runs the sign-in chain in a fixed order, each step fed by the previous step's token: the token
 * reply's access token to the Xbox user token, that token to XSTS, then the XSTS token and its
 * user hash to the game-services login. Each failure returns at once with its error moved out. The
 * code and refresh entry points differ only in the form they build.
 */
#include "mirvane/auth/sign_in.h"

#include "mirvane/auth/ms_token.h"
#include "mirvane/auth/xbox_user_token.h"
#include "mirvane/auth/xsts_token.h"

namespace mirvane::auth {

ostrel::Result<SignedInAccount, MirvaneError> sign_in_with_form(const FormPairs& form, net::Client& client,
                                                                const SignInUrls& urls) {
  auto ms = request_ms_token(form, client, urls);
  if (!ms) return ostrel::fail(std::move(ms.error()));
  auto xbox = request_xbox_user_token(ms->access_token, client, urls);
  if (!xbox) return ostrel::fail(std::move(xbox.error()));
  auto xsts = request_xsts_token(xbox->token, client, urls);
  if (!xsts) return ostrel::fail(std::move(xsts.error()));
  // The user hash is taken from the XSTS reply and can fail on its own even after the request
  // succeeded.
  auto uhs = user_hash(*xsts);
  if (!uhs) return ostrel::fail(std::move(uhs.error()));
  // The refresh token is moved out of the new token reply, so the account never keeps the one the
  // caller passed in.
  return login_game_services(std::move(ms->refresh_token), xsts->token, *uhs, client, urls);
}

ostrel::Result<SignedInAccount, MirvaneError> sign_in_with_code(const Secret& code, net::Client& client,
                                                                const SignInUrls& urls) {
  return sign_in_with_form(code_form(code, urls), client, urls);
}

ostrel::Result<SignedInAccount, MirvaneError> sign_in_with_refresh_token(const Secret& refresh_token,
                                                                         net::Client& client, const SignInUrls& urls) {
  return sign_in_with_form(refresh_form(refresh_token, urls), client, urls);
}

}  // namespace mirvane::auth
