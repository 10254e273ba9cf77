/*
 * Pins down what the sign-in helpers produce. Printed secrets are redacted, and each URL in a
 * SignInUrls comes from the endpoint bases. The form and JSON request bodies are checked byte for
 * byte. The authorization link has a fixed shape in which only the state varies. The two redirect
 * readers pull a code or an error out of free text or out of a window's address. An injected byte
 * source makes the link exact, and one default URL set is reused throughout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>

#include "mirvane/auth/auth_link.h"
#include "mirvane/auth/form.h"
#include "mirvane/auth/game_login.h"
#include "mirvane/auth/ms_token.h"
#include "mirvane/auth/redirect.h"
#include "mirvane/auth/url_reader.h"
#include "mirvane/auth/xbox_user_token.h"
#include "mirvane/auth/xsts_token.h"

namespace mirvane::auth {
namespace {

// Built once from the default endpoints and only read by the tests below; a test that needs other
// hosts builds its own set from modified Endpoints.
const SignInUrls kUrls = SignInUrls::from(Endpoints::defaults());

// Every printing route (stream insertion, display() and the test framework's printer) must give
// the same placeholder, so an assertion that prints a Secret cannot show its text; only reveal()
// returns the stored value.
TEST(SecretTest, PrintedFormsAreRedacted) {
  Secret s("M.C5_BAY.2.U.secret-code");
  std::ostringstream out;
  out << s;
  EXPECT_EQ(out.str(), "[redacted]");
  EXPECT_EQ(s.display(), "[redacted]");
  EXPECT_EQ(::testing::PrintToString(s), "[redacted]");
  EXPECT_EQ(s.reveal(), "M.C5_BAY.2.U.secret-code");
}

// Each address is an endpoint base joined with a fixed path. The marker is the redirect address
// without its scheme.
TEST(UrlsTest, AddressesFollowTheEndpointsIdentifiersDoNot) {
  EXPECT_EQ(kUrls.token, "https://login.live.com/oauth20_token.srf");
  EXPECT_EQ(kUrls.authorize, "https://login.live.com/oauth20_authorize.srf");
  EXPECT_EQ(kUrls.redirect, "https://login.live.com/oauth20_desktop.srf");
  EXPECT_EQ(kUrls.redirect_marker, "login.live.com/oauth20_desktop.srf");
  EXPECT_EQ(kUrls.xbox_user_auth, "https://user.auth.xboxlive.com/user/authenticate");
  EXPECT_EQ(kUrls.xsts, "https://xsts.auth.xboxlive.com/xsts/authorize");
  EXPECT_EQ(kUrls.game_login, "https://api.minecraftservices.com/authentication/login_with_xbox");
  EXPECT_EQ(kUrls.game_profile, "https://api.minecraftservices.com/minecraft/profile");

  // Overriding the login and game-service bases moves the addresses built on them, including the
  // port, and the marker follows the new redirect base.
  Endpoints local = Endpoints::defaults();
  local.microsoft_login = "http://127.0.0.1:4001";
  local.game_services = "http://127.0.0.1:4004";
  const SignInUrls u = SignInUrls::from(local);
  EXPECT_EQ(u.redirect, "http://127.0.0.1:4001/oauth20_desktop.srf");
  EXPECT_EQ(u.redirect_marker, "127.0.0.1:4001/oauth20_desktop.srf");
  EXPECT_EQ(u.game_profile, "http://127.0.0.1:4004/minecraft/profile");
  // The scope names the real user-authentication host whatever the endpoints say.
  EXPECT_EQ(encode_form(code_form(Secret("c"), u)).reveal().find("127.0.0.1:4004"), std::string::npos);
}

// As checked here, letters, digits and the four characters *-._ pass through unchanged and a space
// becomes '+'. Every other byte, including '~' and each byte of a multi-byte UTF-8 character,
// becomes %XX with upper-case hex. Empty input appends nothing.
TEST(FormTest, UrlStandardEncoding) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abcXYZ0189*-._", "abcXYZ0189*-._"},
      {"a b", "a+b"},
      {"~!'()", "%7E%21%27%28%29"},
      {"https://x/y?z", "https%3A%2F%2Fx%2Fy%3Fz"},
      {"&=+%", "%26%3D%2B%25"},
      {"\xC3\xA9\n", "%C3%A9%0A"},
      {"", ""},
  };
  // append_form_encoded appends to its first argument, so each case starts from an empty string.
  for (const auto& c : cases) {
    std::string out;
    append_form_encoded(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

// The code is encoded like any other value, so '&', '=', '+' and '%' inside it cannot add or split
// fields. The two grants order their fields differently: code comes before grant_type, and
// refresh_token comes last.
TEST(FormTest, TokenRequestBodiesByteForByte) {
  EXPECT_EQ(encode_form(code_form(Secret("M.C1&x=1+2%"), kUrls)).reveal(),
            "client_id=00000000402b5328"
            "&scope=service%3A%3Auser.auth.xboxlive.com%3A%3AMBI_SSL"
            "&code=M.C1%26x%3D1%2B2%25"
            "&grant_type=authorization_code"
            "&redirect_uri=https%3A%2F%2Flogin.live.com%2Foauth20_desktop.srf");
  // The '-', '.', '_' and '*' characters in a refresh token stay literal under the same encoding.
  EXPECT_EQ(encode_form(refresh_form(Secret("M.R3_BL2.-abc*"), kUrls)).reveal(),
            "client_id=00000000402b5328"
            "&scope=service%3A%3Auser.auth.xboxlive.com%3A%3AMBI_SSL"
            "&grant_type=refresh_token"
            "&redirect_uri=https%3A%2F%2Flogin.live.com%2Foauth20_desktop.srf"
            "&refresh_token=M.R3_BL2.-abc*");
  // An empty code still yields a code field with an empty value; the field is not dropped.
  EXPECT_NE(encode_form(code_form(Secret(""), kUrls)).reveal().find("&code=&grant_type="), std::string::npos);
}

// Quotes and backslashes in the ticket are escaped and '/' is left as is. Keys come in a fixed
// order, and an empty ticket still produces its field.
TEST(BodiesTest, JsonBodiesByteForByte) {
  EXPECT_EQ(xbox_user_token_body(Secret("EwA\"8\\/x")).reveal(),
            R"({"Properties":{"AuthMethod":"RPS","RpsTicket":"EwA\"8\\/x","SiteName":"user.auth.xboxlive.com"},)"
            R"("RelyingParty":"http://auth.xboxlive.com","TokenType":"JWT"})");
  EXPECT_EQ(xbox_user_token_body(Secret("")).reveal(),
            R"({"Properties":{"AuthMethod":"RPS","RpsTicket":"","SiteName":"user.auth.xboxlive.com"},)"
            R"("RelyingParty":"http://auth.xboxlive.com","TokenType":"JWT"})");
  EXPECT_EQ(xsts_body(Secret("eyJ0.user")).reveal(),
            R"({"Properties":{"SandboxId":"RETAIL","UserTokens":["eyJ0.user"]},)"
            R"("RelyingParty":"rp://api.minecraftservices.com/","TokenType":"JWT"})");
  // The identity string joins the user hash and the token as "XBL3.0 x=" + hash + ";" + token.
  EXPECT_EQ(game_login_body("uhs-1", Secret("xsts.tok")).reveal(), R"({"identityToken":"XBL3.0 x=uhs-1;xsts.tok"})");
}

// Deterministic byte source: it writes 0, 1, 2, ... into the n requested bytes and reports
// success, so the state and the whole link are fixed.
bool fixed_bytes(unsigned char* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(i);
  return true;
}

// The query order is response_type, client_id, state, redirect_uri, scope, prompt; the redirect
// and the scope are form-encoded.
TEST(AuthLinkTest, ExactLinkForAFixedState) {
  auto link = build_microsoft_auth_link(kUrls, fixed_bytes);
  ASSERT_TRUE(link.ok());
  EXPECT_EQ(link->state.reveal(), "AARBQzMONluMUJxQMD0THd");
  EXPECT_EQ(link->url.reveal(),
            "https://login.live.com/oauth20_authorize.srf?response_type=code&client_id=00000000402b5328"
            "&state=AARBQzMONluMUJxQMD0THd"
            "&redirect_uri=https%3A%2F%2Flogin.live.com%2Foauth20_desktop.srf"
            "&scope=service%3A%3Auser.auth.xboxlive.com%3A%3AMBI_SSL&prompt=select_account");
  // Sixteen bytes are 128 bits, which make 21 full six-bit symbols plus one symbol holding the
  // last two bits with zero filler. That gives 22 characters and no padding, and with every bit
  // set each full symbol is index 63, '_'.
  unsigned char ones[16];
  std::memset(ones, 0xFF, sizeof ones);
  EXPECT_EQ(encode_state(ones), "_____________________w");
}

// With the default byte source, two links must both match the shape, each carry a 22-character
// base64url state, and differ from each other.
TEST(AuthLinkTest, ShapeAndFreshState) {
  auto a = build_microsoft_auth_link(kUrls);
  auto b = build_microsoft_auth_link(kUrls);
  ASSERT_TRUE(a.ok() && b.ok());
  const std::regex shape(
      "https://login\\.live\\.com/oauth20_authorize\\.srf\\?response_type=code&client_id=00000000402b5328"
      "&state=([A-Za-z0-9_-]{22})&redirect_uri=[^&]+&scope=[^&]+&prompt=select_account");
  std::smatch ma, mb;
  ASSERT_TRUE(std::regex_match(a->url.reveal(), ma, shape)) << a->url.reveal();
  ASSERT_TRUE(std::regex_match(b->url.reveal(), mb, shape));
  EXPECT_EQ(ma[1].str(), a->state.reveal());
  EXPECT_NE(a->state, b->state);
  // The links differ only in their state.
  std::string a_rest = a->url.reveal(), b_rest = b->url.reveal();
  // Replacing each link's state with the same placeholder shows that nothing else in the links
  // differs.
  a_rest.replace(a_rest.find(a->state.reveal()), 22, "S");
  b_rest.replace(b_rest.find(b->state.reveal()), 22, "S");
  EXPECT_EQ(a_rest, b_rest);
  // Neither the code marker nor the redirect address in plain text: the window's first address
  // is not taken for a redirect.
  EXPECT_EQ(a->url.reveal().find("code="), std::string::npos);
  EXPECT_EQ(a->url.reveal().find(kUrls.redirect_marker), std::string::npos);
  // Even given the link's own state and the marker, the window reader yields no value for the link
  // address itself.
  EXPECT_FALSE(read_sign_in_address(a->url.reveal(), a->state, kUrls.redirect_marker).has_value());
}

// Each malformed login base must fail as OAuthUrlParse with the URL parser's text and no added
// prefix. A byte source that reports false fails with its own message before any link is built.
TEST(AuthLinkTest, Failures) {
  struct Case {
    std::string login;
    std::string want;
  } cases[] = {
      {"not a url", "relative URL without a base"},
      {"http://", "empty host"},
      {"https://host:99999", "invalid port number"},
      {"https://bad host", "invalid domain character"},
  };
  for (const auto& c : cases) {
    Endpoints e = Endpoints::defaults();
    e.microsoft_login = c.login;
    auto link = build_microsoft_auth_link(SignInUrls::from(e), fixed_bytes);
    ASSERT_FALSE(link.ok()) << c.login;
    EXPECT_EQ(link.error().kind(), ErrorKind::OAuthUrlParse);
    EXPECT_EQ(link.error().display(), c.want);
  }
  auto no_random = build_microsoft_auth_link(kUrls, [](unsigned char*, std::size_t) { return false; });
  ASSERT_FALSE(no_random.ok());
  EXPECT_EQ(no_random.error().display(), "Operation failed: no random bytes for the state");
}

// The extractor finds the first case-sensitive "code=" anywhere in the text. Its value ends at the
// next '&' or the next "code=" and is returned still percent-encoded. A code beats an error field.
// An error without a code reports the error's value, or a fixed fallback when that value is empty.
TEST(RedirectTest, ExtractCodeFromAnyText) {
  struct Case {
    std::string text;
    bool ok;
    std::string want;  // the code or the rejection text
  } cases[] = {
      {"https://login.live.com/oauth20_desktop.srf?code=M.C5_BAY.2.U.ab&lc=1033", true, "M.C5_BAY.2.U.ab"},
      {"not a url at all code=xyz&q", true, "xyz"},
      {"code=", true, ""},
      {"x?code=&state=s", true, ""},
      {"?code=AB%2F+c&code=second", true, "AB%2F+c"},
      {"?code=ABcode=CD&x", true, "AB"},
      {"?error=access_denied&code=C7", true, "C7"},
      {"?error=access_denied&error_description=The+user+denied", false,
       "Microsoft authentication error: access_denied"},
      {"?error=", false, "Microsoft authentication error: Authentication failed"},
      {"?Code=abc", false, "No authorization code found in URL"},
      {"", false, "No authorization code found in URL"},
  };
  for (const auto& c : cases) {
    auto r = extract_code_from_redirect_url(c.text);
    ASSERT_EQ(r.ok(), c.ok) << c.text;
    EXPECT_EQ(r.ok() ? r->reveal() : r.error().display(), c.want) << c.text;
  }
}

// The window reader accepts a code from any address, but only when the first state parameter
// equals the link's state. An error is reported only when the address matches the redirect marker.
// Every other address, a state mismatch included, gives no value, meaning keep waiting.
TEST(RedirectTest, WindowAddresses) {
  const Secret state("AARBQzMONluMUJxQMD0THd");
  const std::string marker = kUrls.redirect_marker;
  const std::string redirect = "https://login.live.com/oauth20_desktop.srf";
  struct Case {
    std::string address;
    std::string want;  // "" nothing yet; "code:X"; "error:TEXT"
  } cases[] = {
      {redirect + "?code=M.C1&state=AARBQzMONluMUJxQMD0THd", "code:M.C1"},
      {"https://elsewhere.example/cb?state=AARBQzMONluMUJxQMD0THd&code=M.C2", "code:M.C2"},  // any address
      {redirect + "?code=M.C1&state=other", ""},                                         // wrong state
      {redirect + "?code=M.C1", ""},                                                      // no state
      {redirect + "?code=M.C1&state=other&state=AARBQzMONluMUJxQMD0THd", ""},             // first one counts
      {redirect + "?state=AARBQzMONluMUJxQMD0THd&code=", "code:"},
      {redirect + "?code=&state=AARBQzMONluMUJxQMD0THd", "code:"},
      {redirect + "?code=a%2Fb+c&state=AARBQzMONluMUJxQMD0THd", "code:a%2Fb+c"},
      {redirect + "?error=x&code=M.C3&state=AARBQzMONluMUJxQMD0THd", "code:M.C3"},
      {redirect + "?error=access_denied&error_description=no", "error:Microsoft authentication error: access_denied"},
      {redirect + "?error=", "error:Microsoft authentication error: Authentication failed"},
      {redirect + "?lc=1033", ""},                                     // redirect without a marker
      {"https://login.live.com/ppsecure/post.srf?error=interaction", ""},  // error away from the redirect
      {redirect + "?CODE=M.C1&state=AARBQzMONluMUJxQMD0THd", ""},      // markers are case-sensitive
      {"https://login.live.com/oauth20_authorize.srf?client_id=1&scope=x", ""},
  };
  for (const auto& c : cases) {
    auto r = read_sign_in_address(c.address, state, marker);
    // No value means keep polling; a value holds either a code or an error text.
    std::string got = !r ? "" : r->ok ? "code:" + r->code.reveal() : "error:" + r->error;
    EXPECT_EQ(got, c.want) << c.address;
  }
}

// query_value takes the first matching key and decodes '+' to a space and %XX to a byte. A bare
// key gives an empty value and an absent key gives nothing. parse_url lower-cases the scheme and
// host, keeps an explicit port, and returns query and fragment without their separators.
TEST(UrlTest, QueryValues) {
  EXPECT_EQ(query_value("a=1&state=x%2By+z&state=2", "state"), "x+y z");
  EXPECT_EQ(query_value("a=1&&b", "b"), "");
  EXPECT_FALSE(query_value("a=1", "state").has_value());
  auto u = parse_url("HTTPS://Login.Live.com:443/p/a?q=1#frag");
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(u->scheme, "https");
  EXPECT_EQ(u->host, "login.live.com");
  EXPECT_EQ(u->port, "443");
  EXPECT_EQ(u->path, "/p/a");
  EXPECT_EQ(u->query, "q=1");
  EXPECT_EQ(u->fragment, "frag");
}

}  // namespace
}  // namespace mirvane::auth
