/*
 * Pulls the authorization code or the service's error out of an address by plain text search, and
 * decides which of the two an address carries. The code wins over an error in both readers; the
 * window reader also demands a matching state for a code and honours an error only at the redirect
 * address.
 */
#include "mirvane/auth/redirect.h"

#include "mirvane/auth/url_reader.h"

namespace mirvane::auth {

std::string authentication_error_text(std::string_view error_value) {
  std::string out = "Microsoft authentication error: ";
  out += error_value.empty() ? std::string_view("Authentication failed") : error_value;
  return out;
}

// Example: text "a?code=1code=2&x" with marker "code=" leaves "1code=2&x" after the first marker,
// cuts at the next "code=" to "1", and "1" has no "&" to cut.
std::optional<std::string_view> cut_marked_value(std::string_view text, std::string_view marker) {
  const auto at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view part = text.substr(at + marker.size());
  part = part.substr(0, part.find(marker));
  return part.substr(0, part.find('&'));
}

ostrel::Result<Secret, MirvaneError> extract_code_from_redirect_url(std::string_view url) {
  // The code is tried first, so an address carrying both "code=" and "error=" yields the code.
  if (auto code = cut_marked_value(url, CODE_MARKER)) return Secret(std::string(*code));
  if (auto error = cut_marked_value(url, ERROR_MARKER))
    return ostrel::fail(MirvaneError::authentication(authentication_error_text(*error)));
  return ostrel::fail(MirvaneError::authentication(std::string(NO_CODE_TEXT)));
}

std::optional<SignInResult> read_sign_in_address(std::string_view address, const Secret& expected_state,
                                                 std::string_view redirect_marker) {
  if (auto code = cut_marked_value(address, CODE_MARKER)) {
    auto url = parse_url(address);
    // An address that cannot be parsed or has no query yields nothing rather than an error, so the
    // watcher keeps polling.
    if (!url || !url->query) return std::nullopt;
    auto state = query_value(*url->query, "state");
    if (!state || *state != expected_state.reveal()) return std::nullopt;
    return SignInResult{true, Secret(std::string(*code)), {}};
  }
  // An "error=" is honoured only at the redirect address, so one appearing on another page does
  // not end the sign-in.
  if (address.find(redirect_marker) == std::string_view::npos) return std::nullopt;
  if (auto error = cut_marked_value(address, ERROR_MARKER)) {
    return SignInResult{false, {}, authentication_error_text(*error)};
  }
  return std::nullopt;
}

}  // namespace mirvane::auth
