// The Microsoft sign-in chain, from an authorization code or a refresh token to the signed-in
// account: token exchange, Xbox Live user token, XSTS token and user hash, game-services login
// with profile and claims. Every request but the profile's goes through the caller's client;
// the first failure ends the chain and is returned unchanged; nothing is retried or kept.
#pragma once

#include "mirvane/auth/account.h"
#include "mirvane/auth/form.h"
#include "mirvane/auth/secret.h"
#include "mirvane/auth/sign_in_addresses.h"
#include "mirvane/core/error.h"
#include "mirvane/net/http.h"
#include "platform/result.h"

namespace mirvane::auth {

ostrel::Result<SignedInAccount, MirvaneError> sign_in_with_code(const Secret& code, net::Client& client,
                                                                const SignInUrls& urls);
// The account carries the refresh token of the new reply, not `refresh_token`.
ostrel::Result<SignedInAccount, MirvaneError> sign_in_with_refresh_token(const Secret& refresh_token,
                                                                         net::Client& client, const SignInUrls& urls);

// The chain after its first step, for a token request's form.
ostrel::Result<SignedInAccount, MirvaneError> sign_in_with_form(const FormPairs& form, net::Client& client,
                                                                const SignInUrls& urls);

}  // namespace mirvane::auth
