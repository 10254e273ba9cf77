/*
 * Fetches the signed-in account's game profile with a bearer game access token and decodes it into
 * UserProfile, whose skin and cape lists decode through the Skin and Cape records defined here.
 * request_game_profile opens a client of its own instead of taking the caller's, sends through
 * send_capped, decodes with read_reply, and turns a decoded profile that carries an error member
 * into an Authentication failure.
 */
#include "mirvane/auth/game_profile.h"

#include "mirvane/auth/fetch.h"
#include "mirvane/json/record.h"

namespace mirvane::auth {

MIRVANE_JSON_RECORD_DEFINE(Skin, "Skin",
                           required("id", &Skin::id),
                           required("state", &Skin::state),
                           required("url", &Skin::url),
                           required("variant", &Skin::variant),
                           optional("alias", &Skin::alias))

MIRVANE_JSON_RECORD_DEFINE(Cape, "Cape",
                           required("id", &Cape::id),
                           required("state", &Cape::state),
                           required("url", &Cape::url),
                           optional("alias", &Cape::alias))

MIRVANE_JSON_RECORD_DEFINE(UserProfile, "UserProfile",
                           optional("id", &UserProfile::id),
                           optional("name", &UserProfile::name),
                           optional("skins", &UserProfile::skins),
                           optional("capes", &UserProfile::capes),
                           optional("path", &UserProfile::path),
                           optional("error", &UserProfile::error),
                           optional("errorMessage", &UserProfile::error_message))

ostrel::Result<UserProfile, MirvaneError> request_game_profile(const Secret& access_token, const SignInUrls& urls) {
  // A fresh client per call, so this step shares no connection state with the rest of the chain.
  auto client = net::Client::create();
  net::Request request;
  request.method = "GET";
  request.url = urls.game_profile;
  request.headers.push_back({"Authorization", "Bearer " + access_token.reveal()});
  auto response = send_capped(*client, std::move(request));
  if (!response) return ostrel::fail(std::move(response.error()));
  auto profile = read_reply<UserProfile>(*response, "UserProfile");
  // A decoding failure is returned as it is.
  if (!profile) return profile;
  // Checked only after decoding succeeded; "errorMessage" plays no part, and a profile carrying
  // "error" is never returned as a success even if it also has an id and name.
  if (profile->error) return ostrel::fail(MirvaneError::authentication(*profile->error));
  return profile;
}

}  // namespace mirvane::auth
