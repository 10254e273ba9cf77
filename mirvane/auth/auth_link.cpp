/*
 * Builds the authorization link from the sign-in addresses and a fresh state. The three addresses
 * are parsed first, 16 bytes from the injected generator become the state text, and the query is
 * form-encoded onto the authorize address.
 */
#include "mirvane/auth/auth_link.h"

#include <openssl/rand.h>

#include "mirvane/auth/form.h"
#include "mirvane/auth/url_reader.h"

namespace mirvane::auth {

RandomFill secure_random() {
  return [](unsigned char* out, std::size_t size) { return RAND_bytes(out, static_cast<int>(size)) == 1; };
}

std::string encode_state(const unsigned char (&bytes)[16]) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  // Five full groups of three bytes cover bytes 0 to 14 and give 20 symbols; byte 15 is left for
  // the tail.
  for (; i + 3 <= 16; i += 3) {
    const unsigned n = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One byte left over: two symbols, no padding.
  const unsigned n = unsigned{bytes[i]} << 16;
  out += kAlphabet[(n >> 18) & 63];
  out += kAlphabet[(n >> 12) & 63];
  return out;
}

ostrel::Result<AuthLink, MirvaneError> build_microsoft_auth_link(const SignInUrls& urls, const RandomFill& random) {
  // Only whether each address parses is checked; the parsed forms are discarded and the link is
  // built from the original text.
  for (const std::string* address : {&urls.authorize, &urls.token, &urls.redirect}) {
    auto parsed = parse_url(*address);
    if (!parsed) return ostrel::fail(std::move(parsed).error());
  }
  unsigned char bytes[16];
  if (!random(bytes, sizeof bytes)) {
    return ostrel::fail(MirvaneError::fail("no random bytes for the state"));
  }
  std::string state = encode_state(bytes);
  const FormPairs query = {
      {"response_type", Secret("code")},
      {"client_id", Secret(std::string(MICROSOFT_CLIENT_ID))},
      {"state", Secret(state)},
      {"redirect_uri", Secret(urls.redirect)},
      {"scope", Secret(std::string(XBOX_LIVE_SCOPE))},
      {"prompt", Secret("select_account")},
  };
  std::string link = urls.authorize;
  link += '?';
  link += encode_form(query).reveal();
  return AuthLink{Secret(std::move(link)), Secret(std::move(state))};
}

}  // namespace mirvane::auth
