// The game profile: GET {game_services}/minecraft/profile with "Authorization: Bearer {game access
// token}", on a client of its own. Any status; a body that is not UserProfile fails with "error
// decoding response body"; a profile carrying "error" (for instance "NOT_FOUND" for an account
// that owns no game) fails with Authentication and that text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mirvane/auth/secret.h"
#include "mirvane/auth/sign_in_addresses.h"
#include "mirvane/core/error.h"
#include "mirvane/json/json.h"
#include "platform/result.h"

namespace mirvane::auth {

// Record "Skin".
struct Skin {
  std::string id;                    // "id"
  std::string state;                 // "state"
  std::string url;                   // "url"
  std::string variant;               // "variant"
  std::optional<std::string> alias;  // "alias"

  friend bool operator==(const Skin&, const Skin&) = default;
};
MIRVANE_JSON_RECORD(Skin)

// Record "Cape".
struct Cape {
  std::string id;                    // "id"
  std::string state;                 // "state"
  std::string url;                   // "url"
  std::optional<std::string> alias;  // "alias"

  friend bool operator==(const Cape&, const Cape&) = default;
};
MIRVANE_JSON_RECORD(Cape)

// Record "UserProfile": every member optional; null counts as absent.
struct UserProfile {
  std::optional<std::string> id;             // "id": the account's uuid
  std::optional<std::string> name;           // "name": the account's username
  std::optional<std::vector<Skin>> skins;    // "skins"
  std::optional<std::vector<Cape>> capes;    // "capes"
  std::optional<std::string> path;           // "path"
  std::optional<std::string> error;          // "error": the step fails with this text
  std::optional<std::string> error_message;  // "errorMessage", not consulted

  friend bool operator==(const UserProfile&, const UserProfile&) = default;
};
MIRVANE_JSON_RECORD(UserProfile)

ostrel::Result<UserProfile, MirvaneError> request_game_profile(const Secret& access_token, const SignInUrls& urls);

}  // namespace mirvane::auth
