// Reading the sign-in result out of an address: the authorization code after "code=" or the
// service's error after "error=". Markers are matched byte for byte (case-sensitive) anywhere in
// the text; a value runs from the marker to the next occurrence of the same marker or the end,
// cut before its first "&", and is not decoded or trimmed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "mirvane/auth/secret.h"
#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane::auth {

inline constexpr std::string_view CODE_MARKER = "code=";
inline constexpr std::string_view ERROR_MARKER = "error=";

// "Microsoft authentication error: {value}", or "Microsoft authentication error: Authentication
// failed" when the value is empty.
std::string authentication_error_text(std::string_view error_value);
inline constexpr std::string_view NO_CODE_TEXT = "No authorization code found in URL";

// The marked value of `text` for `marker`, or nullopt when the marker does not occur.
std::optional<std::string_view> cut_marked_value(std::string_view text, std::string_view marker);

// For an address the caller supplies (no window, no state): the code when "code=" occurs (also
// an empty one), else an Authentication error with the text for "error=", else with NO_CODE_TEXT.
ostrel::Result<Secret, MirvaneError> extract_code_from_redirect_url(std::string_view url);

// What the sign-in window's watcher takes from one address it reads.
struct SignInResult {
  bool ok = false;
  Secret code;        // ok: the authorization code
  std::string error;  // !ok: the rejection text
};

// The result that `address` carries, or nullopt when it carries none yet:
//  - "code=" with the address's first "state" query parameter equal to `expected_state`: the code
//    (with a missing or different state the address yields nothing);
//  - otherwise, at the desktop redirect address (`redirect_marker` occurs) with "error=": the
//    error text.
std::optional<SignInResult> read_sign_in_address(std::string_view address, const Secret& expected_state,
                                                 std::string_view redirect_marker);

}  // namespace mirvane::auth
