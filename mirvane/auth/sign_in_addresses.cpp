/*
 * Derives every request address of the sign-in chain from the configured base addresses by
 * appending each service's fixed path.
 */
#include "mirvane/auth/sign_in_addresses.h"

namespace mirvane::auth {

SignInUrls SignInUrls::from(const Endpoints& endpoints) {
  SignInUrls u;
  u.token = endpoints.microsoft_login + "/oauth20_token.srf";
  u.authorize = endpoints.microsoft_login + "/oauth20_authorize.srf";
  u.redirect = endpoints.microsoft_login + "/oauth20_desktop.srf";
  const auto scheme_end = u.redirect.find("://");
  u.redirect_marker = scheme_end == std::string::npos ? u.redirect : u.redirect.substr(scheme_end + 3);
  u.xbox_user_auth = endpoints.xbox_user_auth + "/user/authenticate";
  u.xsts = endpoints.xsts + "/xsts/authorize";
  u.game_login = endpoints.game_services + "/authentication/login_with_xbox";
  u.game_profile = endpoints.game_services + "/minecraft/profile";
  return u;
}

}  // namespace mirvane::auth
