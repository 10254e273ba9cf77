// The addresses and identifiers of the Microsoft sign-in chain. Addresses are built from
// `Endpoints` (a base address plus the path each service defines), so tests and the fakeworld
// program can point them at loopback fakes; identifiers that are not addresses (client id,
// scope, site name, relying parties) are fixed and never follow the endpoints.
#pragma once

#include <string>
#include <string_view>

#include "mirvane/core/endpoints.h"

namespace mirvane::auth {

// The launcher's public OAuth client id (no secret): form member client_id, link parameter
// client_id, and the account's clientId.
inline constexpr std::string_view MICROSOFT_CLIENT_ID = "00000000402b5328";
// The only scope of the token requests and the link.
inline constexpr std::string_view XBOX_LIVE_SCOPE = "service::user.auth.xboxlive.com::MBI_SSL";
// "SiteName" of the Xbox Live user-token request.
inline constexpr std::string_view XBOX_SITE_NAME = "user.auth.xboxlive.com";
// "RelyingParty" of the Xbox Live user-token request.
inline constexpr std::string_view XBOX_AUTH_RELYING_PARTY = "http://auth.xboxlive.com";
// "RelyingParty" of the XSTS request.
inline constexpr std::string_view GAME_SERVICES_RELYING_PARTY = "rp://api.minecraftservices.com/";

// The request addresses, from the endpoints' base addresses.
struct SignInUrls {
  std::string token;           // {microsoft_login}/oauth20_token.srf
  std::string authorize;       // {microsoft_login}/oauth20_authorize.srf (no query)
  std::string redirect;        // {microsoft_login}/oauth20_desktop.srf: redirect_uri
  std::string redirect_marker; // `redirect` without its scheme and "://": tells the watcher
                               // that the window reached the desktop redirect address
  std::string xbox_user_auth;  // {xbox_user_auth}/user/authenticate
  std::string xsts;            // {xsts}/xsts/authorize
  std::string game_login;      // {game_services}/authentication/login_with_xbox
  std::string game_profile;    // {game_services}/minecraft/profile

  static SignInUrls from(const Endpoints& endpoints);
};

}  // namespace mirvane::auth
