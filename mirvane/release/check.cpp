/*
 * Builds the latest-release address, streams the answer under its own size cap, parses it as a
 * release and answers it only when its version is greater than the current one.
 */
#include "mirvane/release/check.h"

#include "mirvane/net/http.h"
#include "mirvane/release/version.h"
#include "platform/percent.h"

namespace mirvane::release {

namespace {

constexpr std::string_view kDecodeText = "error decoding response body";

// Percent-encoding keeps '.', so "." or ".." would stay a path step in the address; they and the
// empty text are refused.
bool plain_segment(std::string_view s) { return !s.empty() && s != "." && s != ".."; }

bool has_control_character(std::string_view s) {
  for (unsigned char c : s) {
    // Bytes below 0x20 and DEL are refused before the token goes into a header line.
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

ostrel::Result<std::string, MirvaneError> latest_release_url(std::string_view api_base, std::string_view owner,
                                                             std::string_view name) {
  if (!plain_segment(owner))
    return ostrel::fail(MirvaneError::http("invalid repository owner `" + std::string(owner) + "`"));
  if (!plain_segment(name))
    return ostrel::fail(MirvaneError::http("invalid repository name `" + std::string(name) + "`"));
  return std::string(api_base) + "/repos/" + ostrel::percent_encode(owner) + "/" + ostrel::percent_encode(name) +
         "/releases/latest";
}

ostrel::Result<std::optional<GitHubRelease>, MirvaneError> check_launcher_update(std::string_view api_base,
                                                                                 const ReleaseQuery& query) {
  auto url = latest_release_url(api_base, query.repo_owner, query.repo_name);
  if (!url) return ostrel::fail(std::move(url).error());
  if (query.token && has_control_character(*query.token)) {
    return ostrel::fail(MirvaneError::http("invalid access token: it contains a control character"));
  }

  net::Request request;
  request.url = std::move(*url);
  request.headers.push_back({"User-Agent", "Ostrel-Launcher"});
  if (query.token) request.headers.push_back({"Authorization", "token " + *query.token});
  request.max_body = RELEASE_BODY_LIMIT;

  long status = 0;
  bool too_long = false;
  std::string body;
  net::StreamHandlers handlers;
  handlers.on_head = [&](long code, std::int64_t content_length) {
    status = code;
    // Returning false ends the transfer before any body byte; status stays set, so the status
    // failure below is the one reported.
    if (code < 200 || code > 299) return false;  // the body of a refusal is not read
    // An unknown length (-1) never passes this test, so such a body is capped by on_data instead.
    if (content_length > static_cast<std::int64_t>(RELEASE_BODY_LIMIT)) {
      too_long = true;
      return false;
    }
    return true;
  };
  handlers.on_data = [&](std::string_view chunk) {
    // Checked before appending, so the body never exceeds the cap: with 10 bytes of room left, a
    // 20-byte chunk ends the transfer.
    if (body.size() + chunk.size() > RELEASE_BODY_LIMIT) {
      too_long = true;
      return false;
    }
    body.append(chunk);
    return true;
  };
  auto streamed = net::stream(request, handlers);
  // status 0 means no head arrived, so the client's sending error is reported instead.
  if (status != 0 && (status < 200 || status > 299)) {
    return ostrel::fail(MirvaneError::http("Failed to fetch GitHub release: HTTP " + net::status_text(status)));
  }
  // Checked before the stream result, which after a refused chunk is an Aborted error whose text
  // is not the decode text.
  if (too_long) return ostrel::fail(MirvaneError::http(std::string(kDecodeText)));
  if (!streamed) return ostrel::fail(MirvaneError::http(streamed.error().display()));

  auto release = read_release(body);
  // A body that is not a valid release gives the same decode text; the JSON error's details are
  // not passed on.
  if (!release) return ostrel::fail(MirvaneError::http(std::string(kDecodeText)));

  const std::string_view latest = strip_version_prefix(release->tag_name);
  const std::string_view current = strip_version_prefix(query.current_version);
  // Only a strictly greater version counts: tag "v1.2.10" against "1.2.9" compares 10 with 9 and
  // answers the release; an equal version answers none.
  if (compare_versions(latest, current) == std::strong_ordering::greater) {
    return std::optional<GitHubRelease>(std::move(*release));
  }
  return std::optional<GitHubRelease>();
}

}  // namespace mirvane::release
