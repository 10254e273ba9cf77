// The launcher release check: asks the release API for a repository's latest release and tells
// whether it is newer than the launcher's own version.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "mirvane/release/release.h"
#include "platform/result.h"

namespace mirvane::release {

// The most bytes of an answer's body that are read; a longer body cannot be read.
inline constexpr std::size_t RELEASE_BODY_LIMIT = std::size_t{8} << 20;

struct ReleaseQuery {
  std::string current_version;       // the launcher's own version
  std::string repo_owner;
  std::string repo_name;
  std::optional<std::string> token;  // sent as "Authorization: token {token}", also when empty
};

// "{api_base}/repos/{owner}/{name}/releases/latest", owner and name percent-encoded as path
// segments (everything but ASCII letters, digits, '-', '.', '_' and '~'). An owner or name that
// is empty, "." or ".." is refused with "invalid repository owner `{owner}`" or
// "invalid repository name `{name}`".
ostrel::Result<std::string, MirvaneError> latest_release_url(std::string_view api_base, std::string_view owner,
                                                             std::string_view name);

// One GET of the latest release with "User-Agent: Ostrel-Launcher" (and the token, when given).
// Answers the release when its tag, stripped of leading lower-case 'v's, is a greater version
// than the current version stripped the same way; none otherwise. Failure texts (the caller puts
// "Failed to check for updates: " in front; every failure is an Http error):
//   the request cannot be sent              the HTTP client's ("error sending request for url (...)")
//   a status outside 200..299                "Failed to fetch GitHub release: HTTP 404 Not Found"
//   a body that cannot be read or is longer than RELEASE_BODY_LIMIT, or that is not a valid
//   release                                 "error decoding response body"
//   a token with a control character        "invalid access token: it contains a control character"
//   an owner or name refused by latest_release_url (above)
ostrel::Result<std::optional<GitHubRelease>, MirvaneError> check_launcher_update(std::string_view api_base,
                                                                                 const ReleaseQuery& query);

}  // namespace mirvane::release
