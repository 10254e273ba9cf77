// The Microsoft authorization link (OAuth 2.0 authorization-code request) that the sign-in
// window opens: {authorize}?response_type=code&client_id=...&state=...&redirect_uri=...
// &scope=...&prompt=select_account, keys and values form-encoded, so the redirect address and
// the scope go out percent-encoded and the link holds neither "code=" nor the redirect address
// in plain text. The state is 16 random bytes from a cryptographically secure generator in
// URL-safe base64 without padding: 22 letters, digits, "-" or "_".
#pragma once

#include <cstddef>
#include <functional>

#include "mirvane/auth/secret.h"
#include "mirvane/auth/sign_in_addresses.h"
#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane::auth {

struct AuthLink {
  Secret url;    // the whole link; it carries the state, so it is never shown
  Secret state;  // the 22-character state inside it
};

// Fills `size` bytes with random bytes; false when no random bytes could be had.
using RandomFill = std::function<bool(unsigned char* out, std::size_t size)>;
// The operating system's cryptographically secure generator.
RandomFill secure_random();

// The state text of 16 random bytes (URL-safe base64, no padding).
std::string encode_state(const unsigned char (&bytes)[16]);

// Fails with OAuthUrlParse (the URL parser's text) when the authorize, token or redirect address
// does not parse, and with Fail ("Operation failed: no random bytes for the state") when the
// generator fails.
ostrel::Result<AuthLink, MirvaneError> build_microsoft_auth_link(const SignInUrls& urls,
                                                                 const RandomFill& random = secure_random());

}  // namespace mirvane::auth
