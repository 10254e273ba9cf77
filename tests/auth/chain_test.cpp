/*
 * Drives the sign-in chain against a fake of its four services and checks each outcome. ChainTest
 * builds one SignInChain, derives SignInUrls from its base URLs through endpoints_of and shares
 * one net::Client. Each test issues a code from the fake and calls sign_in_with_code or
 * sign_in_with_refresh_token, then inspects the returned account or error along with the requests
 * the fake logged. The failure tests reset the fake between cases and add up the requests across
 * all four roles to show where the chain stopped. The idle-limit test runs its own fakes on
 * separate threads and times both against one shared start.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "mirvane/auth/auth_link.h"
#include "mirvane/auth/redirect.h"
#include "mirvane/auth/sign_in.h"
#include "tests/fakeworld/signin_chain.h"

namespace mirvane::auth {
namespace {

using fakeworld::Fault;
using fakeworld::SignInChain;
using Role = SignInChain::Role;

// Starts from Endpoints::defaults and points the four services the fake plays at its servers;
// every other endpoint keeps its default.
Endpoints endpoints_of(const SignInChain& chain) {
  Endpoints e = Endpoints::defaults();
  e.microsoft_login = chain.base_url(Role::Login);
  e.xbox_user_auth = chain.base_url(Role::UserAuth);
  e.xsts = chain.base_url(Role::Xsts);
  e.game_services = chain.base_url(Role::GameServices);
  return e;
}

// A loopback port that nothing listens on.
int closed_port() {
  // Binding to port 0 on loopback lets the kernel pick a free port, and getsockname reads which
  // one it was. Closing the socket leaves that port with no listener, so connections to it are
  // refused.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class ChainTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so chain exists before endpoints_of reads its
  // base URLs; placing urls above chain would read an unconstructed fake. The behaviour is set
  // afterwards and fixes the game token's exp at 1,900,000,000, which the account's exp must echo.
  ChainTest() : urls(SignInUrls::from(endpoints_of(chain))), client(net::Client::create()) {
    SignInChain::Behaviour b;
    b.game_token_exp = 1'900'000'000;
    chain.set_behaviour(b);
  }
  std::string encoded_redirect() const {
    // The redirect URI as it appears percent-encoded in token request bodies, built on the login
    // server's port.
    return "http%3A%2F%2F127.0.0.1%3A" + std::to_string(chain.server(Role::Login).port()) + "%2Foauth20_desktop.srf";
  }

  SignInChain chain;
  SignInUrls urls;
  std::shared_ptr<net::Client> client;
};

// The chain from a code, with every request compared byte for byte as the fake received it.
TEST_F(ChainTest, FullSignInFromACode) {
  const std::string code = chain.issue_code();  // "M.C5_BAY.2.U.fake-code-1": the fake counts from 1
  auto account = sign_in_with_code(Secret(code), *client, urls);
  ASSERT_TRUE(account.ok()) << account.error().display();
  EXPECT_EQ(account->xuid, "2535428504476914");
  EXPECT_EQ(account->exp, 1'900'000'000u);
  EXPECT_EQ(account->uuid, "c06f89064c8a49119c29ea1dbd1aab82");
  EXPECT_EQ(account->username, "FakePlayer");
  EXPECT_EQ(account->access_token.reveal(), chain.last_game_token());
  EXPECT_EQ(account->refresh_token.reveal(), "M.R3_BAY.-fake-refresh-3");
  EXPECT_EQ(account->client_id, "00000000402b5328");

  // The five requests in the order the chain must make them: code for token, user token, XSTS
  // token, game login, then profile.
  EXPECT_EQ(chain.request_log(),
            (std::vector<std::string>{"POST /oauth20_token.srf", "POST /user/authenticate", "POST /xsts/authorize",
                                      "POST /authentication/login_with_xbox", "GET /minecraft/profile"}));
  const auto token = chain.requests(Role::Login).at(0);
  EXPECT_EQ(token.target, "/oauth20_token.srf");
  // The form fields must come in this exact order, with the scope's colons percent-encoded and the
  // issued code carried as is.
  EXPECT_EQ(token.body,
            "client_id=00000000402b5328&scope=service%3A%3Auser.auth.xboxlive.com%3A%3AMBI_SSL"
            "&code=M.C5_BAY.2.U.fake-code-1&grant_type=authorization_code&redirect_uri=" +
                encoded_redirect());
  EXPECT_EQ(token.header("content-type"), "application/x-www-form-urlencoded");

  const auto user = chain.requests(Role::UserAuth).at(0);
  EXPECT_EQ(user.body,
            R"({"Properties":{"AuthMethod":"RPS","RpsTicket":"EwA-fake-access-2","SiteName":"user.auth.xboxlive.com"},)"
            R"("RelyingParty":"http://auth.xboxlive.com","TokenType":"JWT"})");
  const auto xsts = chain.requests(Role::Xsts).at(0);
  EXPECT_EQ(xsts.body,
            R"({"Properties":{"SandboxId":"RETAIL","UserTokens":["fake-xbl-user-token-4"]},)"
            R"("RelyingParty":"rp://api.minecraftservices.com/","TokenType":"JWT"})");
  // Game services receive two requests: the login POST carrying the XSTS token, then the profile
  // GET authorised with the game token the fake last issued.
  const auto game = chain.requests(Role::GameServices);
  ASSERT_EQ(game.size(), 2u);
  EXPECT_EQ(game[0].body, R"({"identityToken":"XBL3.0 x=1484569232839219731;fake-xsts-token-5"})");
  EXPECT_EQ(game[1].method, "GET");
  EXPECT_EQ(game[1].target, "/minecraft/profile");
  EXPECT_EQ(game[1].header("authorization"), "Bearer " + chain.last_game_token());
  EXPECT_EQ(game[1].body, "");

  // The POSTs carry their Content-Type and nothing of their own besides: no credentials, no
  // user agent, no contract version.
  for (const auto& seen : {token, user, xsts, game[0]}) {
    EXPECT_FALSE(seen.header("authorization").has_value()) << seen.path;
    EXPECT_FALSE(seen.header("user-agent").has_value()) << seen.path;
    EXPECT_FALSE(seen.header("x-xbl-contract-version").has_value()) << seen.path;
    EXPECT_EQ(seen.header("accept"), "*/*") << seen.path;
  }
  // Only the three JSON POSTs; the token request is form-encoded and was checked above.
  for (const auto& seen : {user, xsts, game[0]}) EXPECT_EQ(seen.header("content-type"), "application/json") << seen.path;
}

TEST_F(ChainTest, FullSignInFromARefreshToken) {
  auto first = sign_in_with_code(Secret(chain.issue_code()), *client, urls);
  ASSERT_TRUE(first.ok()) << first.error().display();
  // The refresh token from the first sign-in must yield a new access token and a new refresh token
  // for the same xuid and uuid.
  auto again = sign_in_with_refresh_token(first->refresh_token, *client, urls);
  ASSERT_TRUE(again.ok()) << again.error().display();
  EXPECT_EQ(again->xuid, first->xuid);
  EXPECT_EQ(again->uuid, first->uuid);
  EXPECT_NE(again->refresh_token, first->refresh_token);
  EXPECT_EQ(again->refresh_token.reveal(), chain.last_refresh_token());
  EXPECT_NE(again->access_token, first->access_token);
  // Index 1 is the second token request, the one sent for the refresh. Its fields drop code and
  // add refresh_token after redirect_uri.
  const auto token = chain.requests(Role::Login).at(1);
  EXPECT_EQ(token.body,
            "client_id=00000000402b5328&scope=service%3A%3Auser.auth.xboxlive.com%3A%3AMBI_SSL"
            "&grant_type=refresh_token&redirect_uri=" +
                encoded_redirect() + "&refresh_token=" + first->refresh_token.reveal());
  // A code is good once only.
  auto used = sign_in_with_code(Secret("M.C5_BAY.2.U.fake-code-1"), *client, urls);
  ASSERT_FALSE(used.ok());
  EXPECT_EQ(used.error().display(), "error decoding response body");
}

// Each failing step with its exact text, and which requests were made before the chain ended.
TEST_F(ChainTest, EachFailingStep) {
  // 2 << 20 is 2,097,152 bytes of padding, which makes an otherwise valid token reply larger than
  // the cap its case names.
  const std::string big_reply = R"({"access_token":"A","refresh_token":"R","pad":")" + std::string(2 << 20, 'x') + "\"}";
  const std::uint64_t refusals[] = {SignInChain::kNoXboxAccount, SignInChain::kCountryNotAllowed,
                                    SignInChain::kAdultVerification, SignInChain::kAgeVerification,
                                    SignInChain::kChildAccount};
  struct Case {
    std::string name;
    std::function<void(SignInChain&)> arrange;
    std::string code;  // empty: a fresh issued code
    ErrorKind kind;
    std::string display;
    std::size_t requests;  // requests the chain made
  };
  // The requests column counts calls across all four servers, so it shows where the chain stopped:
  // 1 token, 2 user token, 3 XSTS, 4 game login, 5 profile. Cases about the game token's content
  // expect 5, so that token is judged only after the profile request.
  std::vector<Case> cases = {
      {"unknown code (OAuth error reply)", nullptr, "M.not-issued", ErrorKind::Http, "error decoding response body", 1},
      {"empty code", nullptr, "-", ErrorKind::Http, "error decoding response body", 1},
      {"token endpoint answers an HTML error page",
       [](SignInChain& c) { c.server(Role::Login).set_fault("/oauth20_token.srf", Fault::error_status(503)); }, "",
       ErrorKind::Http, "error decoding response body", 1},
      {"token reply above the cap", [&](SignInChain& c) { c.set_reply(Role::Login, "/oauth20_token.srf", 200, big_reply); },
       "", ErrorKind::Http, "error decoding response body", 1},
      {"token reply with a null access_token",
       [](SignInChain& c) {
         c.set_reply(Role::Login, "/oauth20_token.srf", 200, R"({"access_token":null,"refresh_token":"R"})");
       },
       "", ErrorKind::Http, "error decoding response body", 1},
      {"user token refused", [](SignInChain& c) { c.set_reply(Role::UserAuth, "/user/authenticate", 400, ""); }, "",
       ErrorKind::Http, "error decoding response body", 2},
      {"xsts reply with an empty xui list",
       [](SignInChain& c) {
         auto b = c.behaviour();
         b.empty_xui = true;
         c.set_behaviour(b);
       },
       "", ErrorKind::Authentication, "No XUI claims found.", 3},
      {"game login refused",
       [](SignInChain& c) {
         c.set_reply(Role::GameServices, "/authentication/login_with_xbox", 401, R"({"errorMessage":"Invalid"})");
       },
       "", ErrorKind::Http, "error decoding response body", 4},
      {"game login expires_in above 32 bits",
       [](SignInChain& c) {
         c.set_reply(Role::GameServices, "/authentication/login_with_xbox", 200,
                     R"({"username":"u","access_token":"a.b.c","expires_in":4294967296})");
       },
       "", ErrorKind::Http, "error decoding response body", 4},
      {"profile NOT_FOUND",
       [](SignInChain& c) {
         auto b = c.behaviour();
         b.profile_not_found = true;
         c.set_behaviour(b);
       },
       "", ErrorKind::Authentication, "NOT_FOUND", 5},
      {"profile with a skin without variant",
       [](SignInChain& c) {
         c.set_reply(Role::GameServices, "/minecraft/profile", 200,
                     R"({"id":"i","name":"n","skins":[{"id":"s","state":"ACTIVE","url":"u"}]})");
       },
       "", ErrorKind::Http, "error decoding response body", 5},
      {"game token without a claims segment",
       [](SignInChain& c) {
         auto b = c.behaviour();
         b.game_token_override = "opaque-token";
         c.set_behaviour(b);
       },
       "", ErrorKind::MalformedToken, "Malformed token: the token has no '.' separator", 5},
      {"game token claims without exp",
       [](SignInChain& c) {
         auto b = c.behaviour();
         b.game_token_override = SignInChain::make_jwt(R"({"xuid":"1"})");
         c.set_behaviour(b);
       },
       "", ErrorKind::Json, "missing field `exp` at line 1 column 12", 5},
  };
  // Each XSTS refusal code is its own case; all end at the third request with the generic decoding
  // text.
  for (std::uint64_t xerr : refusals) {
    cases.push_back({"XSTS refusal " + std::to_string(xerr),
                     [xerr](SignInChain& c) {
                       auto b = c.behaviour();
                       b.xsts_refusal = xerr;
                       c.set_behaviour(b);
                     },
                     "", ErrorKind::Http, "error decoding response body", 3});
  }
  for (const Case& c : cases) {
    SignInChain& fake = chain;
    // The fake is reset before each arrange. The URLs are then taken from the fake afresh for
    // every case rather than from the fixture's urls.
    fake.reset();
    if (c.arrange) c.arrange(fake);
    const SignInUrls u = SignInUrls::from(endpoints_of(fake));
    // An empty code column means a freshly issued code, "-" stands for the empty string, and
    // anything else is sent as written.
    const std::string code = c.code.empty() ? fake.issue_code() : c.code == "-" ? "" : c.code;
    auto r = sign_in_with_code(Secret(code), *client, u);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().kind(), c.kind) << c.name;
    EXPECT_EQ(r.error().display(), c.display) << c.name;
    std::size_t requests = 0;
    for (Role role : {Role::Login, Role::UserAuth, Role::Xsts, Role::GameServices}) {
      requests += fake.server(role).total_requests();
    }
    EXPECT_EQ(requests, c.requests) << c.name;
  }
}

// A reply that breaks off before its declared length, at each step of the chain: the body
// error, not the decoding text (which stays for whole replies that do not read).
TEST_F(ChainTest, ReplyBrokenOffAtEachStep) {
  // A drop_after fault is set on one path at a time. requests counts the calls up to and including
  // the broken one, in the same order as the full chain.
  struct Case {
    Role role;
    std::string path;
    std::size_t requests;
  } cases[] = {
      {Role::Login, "/oauth20_token.srf", 1},
      {Role::UserAuth, "/user/authenticate", 2},
      {Role::Xsts, "/xsts/authorize", 3},
      {Role::GameServices, "/authentication/login_with_xbox", 4},
      {Role::GameServices, "/minecraft/profile", 5},
  };
  for (const auto& c : cases) {
    chain.reset();
    chain.server(c.role).set_fault(c.path, Fault::drop_after(10));
    auto r = sign_in_with_code(Secret(chain.issue_code()), *client, urls);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().kind(), ErrorKind::Http) << c.path;
    EXPECT_EQ(r.error().display(), "request or response body error") << c.path;
    std::size_t requests = 0;
    for (Role role : {Role::Login, Role::UserAuth, Role::Xsts, Role::GameServices}) {
      requests += chain.server(role).total_requests();
    }
    EXPECT_EQ(requests, c.requests) << c.path;
  }
}

// Services that stop answering end the chain after the default idle limit of 10 seconds: one
// that never sends a head fails as an unsendable request, one that stops inside the reply with
// the body error. Both run at once.
TEST(ChainIdleLimit, SilentServicesEndTheChainAfterTenSeconds) {
  struct Case {
    Role role;
    std::string path;
    Fault fault;
    bool head_sent;
  };
  // The delayed login reply is the case marked as sending no head; the stalled XSTS reply is the
  // one marked as having sent it.
  const Case cases[] = {
      {Role::Login, "/oauth20_token.srf", Fault::delay(std::chrono::hours(1)), false},
      {Role::Xsts, "/xsts/authorize", Fault::stall(), true},
  };
  // Each fake sits behind a unique_ptr so its address stays fixed while the vector grows, since
  // the async task holds it by reference.
  std::vector<std::unique_ptr<SignInChain>> chains;
  std::vector<std::future<ostrel::Result<SignedInAccount, MirvaneError>>> runs;
  const auto started = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    chains.push_back(std::make_unique<SignInChain>());
    SignInChain& fake = *chains.back();
    fake.server(c.role).set_fault(c.path, c.fault);
    // The code is issued on this thread in the init-capture, and each task makes its own client,
    // so the two chains run side by side.
    runs.push_back(std::async(std::launch::async, [&fake, code = fake.issue_code()] {
      auto client = net::Client::create();
      return sign_in_with_code(Secret(code), *client, SignInUrls::from(endpoints_of(fake)));
    }));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    // Both runs are measured from one shared start, so each finishing between 10 and 14 s shows
    // they waited at the same time; one after the other would take about 20 s.
    if (runs[i].wait_until(started + std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << c.path << " still waits after 20 s";
      chains[i].reset();  // stopping the fake ends the request
      runs[i].wait();
      // chains[i] is now null, so the checks below, which dereference it, are skipped.
      continue;
    }
    auto r = runs[i].get();
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().kind(), ErrorKind::Http) << c.path;
    // The unsendable-request text names the full URL: the fake's base URL for that role plus the
    // path.
    const std::string url = chains[i]->base_url(c.role) + c.path;
    EXPECT_EQ(r.error().display(),
              c.head_sent ? "request or response body error" : "error sending request for url (" + url + ")");
    EXPECT_GE(took, std::chrono::seconds(10)) << c.path;
    EXPECT_LT(took, std::chrono::seconds(14)) << c.path;
  }
}

TEST_F(ChainTest, UnreachableEndpoints) {
  // A base URL nobody listens on, from closed_port, is swapped into one endpoint per case through
  // a pointer to member.
  const std::string dead = "http://127.0.0.1:" + std::to_string(closed_port());
  struct Case {
    std::string Endpoints::*role;
    std::string path;
  } cases[] = {
      {&Endpoints::microsoft_login, "/oauth20_token.srf"},
      {&Endpoints::xbox_user_auth, "/user/authenticate"},
      {&Endpoints::xsts, "/xsts/authorize"},
      {&Endpoints::game_services, "/authentication/login_with_xbox"},
  };
  for (const auto& c : cases) {
    Endpoints e = endpoints_of(chain);
    e.*(c.role) = dead;
    // Each case issues a fresh code. The steps before the dead endpoint still reach the fake, and
    // the error names the dead base URL plus that step's path.
    auto r = sign_in_with_code(Secret(chain.issue_code()), *client, SignInUrls::from(e));
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().kind(), ErrorKind::Http);
    EXPECT_EQ(r.error().display(), "error sending request for url (" + dead + c.path + ")");
  }
}

// The authorization page of the fake follows the link to the desktop redirect address; the
// address it ends at carries the code (and the link's state) or the error.
TEST_F(ChainTest, AuthorizationPageRedirects) {
  auto link = build_microsoft_auth_link(urls);
  ASSERT_TRUE(link.ok());
  net::Request get;
  get.url = link->url.reveal();
  // landed->url is the address the request ended at. read_sign_in_address checks it against the
  // link's state and the redirect marker.
  auto landed = client->send(get);
  ASSERT_TRUE(landed.ok()) << landed.error().text;
  EXPECT_EQ(landed->status, 200);
  auto result = read_sign_in_address(landed->url, link->state, urls.redirect_marker);
  ASSERT_TRUE(result && result->ok) << landed->url;
  // The code read from the landed address must complete a full sign-in.
  auto account = sign_in_with_code(result->code, *client, urls);
  ASSERT_TRUE(account.ok()) << account.error().display();

  auto b = chain.behaviour();
  b.authorize_error = "access_denied";
  // With authorize_error set, the page ends at an address carrying the error. read_sign_in_address
  // reports it as not ok, with that error prefixed in its text.
  chain.set_behaviour(b);
  auto link2 = build_microsoft_auth_link(urls);
  get.url = link2->url.reveal();
  landed = client->send(get);
  ASSERT_TRUE(landed.ok());
  result = read_sign_in_address(landed->url, link2->state, urls.redirect_marker);
  ASSERT_TRUE(result && !result->ok) << landed->url;
  EXPECT_EQ(result->error, "Microsoft authentication error: access_denied");
}

}  // namespace
}  // namespace mirvane::auth
