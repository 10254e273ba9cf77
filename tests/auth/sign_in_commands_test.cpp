/*
 * Runs the sign-in commands end to end through the command-call helper, against a fake chain of
 * login, user-auth, XSTS and game-service roles. The fixture points every endpoint at the fake,
 * shortens the window polling and fixes the game token's exp. Tests then adjust the chain's
 * behaviour, call commands by name with JSON arguments, and check the returned JSON or error text.
 * They also check how many requests the chain received and which window calls were recorded. The
 * rejection tests make sure that no code or token that was sent appears in the error text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "mirvane/auth/url_reader.h"
#include "src/commands/commands.h"
#include "tests/fakeworld/signin_chain.h"
#include "tests/support/recording_app.h"

namespace ostrel::commands {
namespace {

using namespace std::chrono_literals;
using fakeworld::SignInChain;
using Role = SignInChain::Role;
using testing::CallOptions;
using testing::CallResult;
using testing::RecordingWindows;

// The commands against the fake chain: the calls' endpoints point at it and the window waits are
// short.
class SignInCommandsTest : public ::testing::Test {
 protected:
  // game_token_exp is fixed so that the expected account JSON, whose exp is 1900000000, stays the
  // same from run to run.
  SignInCommandsTest() {
    mirvane::Endpoints& e = context.endpoints;
    e.microsoft_login = chain.base_url(Role::Login);
    e.xbox_user_auth = chain.base_url(Role::UserAuth);
    e.xsts = chain.base_url(Role::Xsts);
    e.game_services = chain.base_url(Role::GameServices);
    short_waits();
    SignInChain::Behaviour b;
    b.game_token_exp = 1'900'000'000;
    chain.set_behaviour(b);
  }
  // Polls the window every 5ms and gives up after 3s; cases that lower the limit change it only
  // after this has run.
  void short_waits() {
    context.sign_in_window.poll = 5ms;
    context.sign_in_window.limit = 3s;
  }
  // Every call carries `context`.
  CallResult call_command(const std::string& name, const std::string& args, CallOptions options = {}) {
    // Overwrites any context the caller set, so endpoint changes made on the fixture's context
    // reach the command.
    options.context = context;
    return testing::call_command(name, args, std::move(options));
  }
  // Reads, changes and writes back the behaviour, so one change keeps the other settings,
  // including game_token_exp.
  void behave(const std::function<void(SignInChain::Behaviour&)>& change) {
    auto b = chain.behaviour();
    change(b);
    chain.set_behaviour(b);
  }
  // The exact JSON a successful sign-in or refresh returns: fixed identity fields, the chain's
  // latest game token and the given refresh token, in this key order.
  std::string account_json(const std::string& refresh_token) const {
    return R"({"xuid":"2535428504476914","exp":1900000000,"uuid":"c06f89064c8a49119c29ea1dbd1aab82",)"
           R"("username":"FakePlayer","accessToken":")" +
           chain.last_game_token() + R"(","refreshToken":")" + refresh_token + R"(","clientId":"00000000402b5328"})";
  }

  SignInChain chain;
  // Starts from the defaults; the constructor body then replaces its endpoints and window waits.
  bridge::LauncherContext context = bridge::LauncherContext::defaults();
};

// Sign-in, refresh and validation in sequence. Refreshing must replace the refresh token.
// Validation compares exp with the current second, so the current second minus one is already
// expired.
TEST_F(SignInCommandsTest, AuthenticateThenRefreshThenValidate) {
  auto signed_in = call_command("authenticate_microsoft", R"({"code":")" + chain.issue_code() + R"("})");
  ASSERT_TRUE(signed_in.ok) << signed_in.text();
  EXPECT_EQ(signed_in.json, account_json(chain.last_refresh_token()));
  EXPECT_TRUE(signed_in.events.empty());
  const std::string first_refresh = chain.last_refresh_token();

  auto refreshed = call_command("refresh_microsoft_token", R"({"refreshToken":")" + first_refresh + R"("})");
  ASSERT_TRUE(refreshed.ok) << refreshed.text();
  EXPECT_NE(chain.last_refresh_token(), first_refresh);
  EXPECT_EQ(refreshed.json, account_json(chain.last_refresh_token()));

  auto valid = call_command("validate_microsoft_token", R"({"exp":1900000000})");
  EXPECT_TRUE(valid.ok);
  EXPECT_EQ(valid.json, "true");
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  auto expired = call_command("validate_microsoft_token", R"({"exp":)" + std::to_string(now.count() - 1) + "}");
  EXPECT_EQ(expired.json, "false");
}

// Each failure reaches the front end as the command's prefix and the step's text; the code or
// token sent never appears in it.
TEST_F(SignInCommandsTest, Rejections) {
  // An address whose request cannot be sent, as the expected transport error below shows.
  const std::string dead_login = "http://127.0.0.1:1";
  // requests is what the chain received. Zero means argument decoding failed before any call; one
  // ends at the token exchange, three at XSTS, and five at the profile.
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string command, args, want;
    std::size_t requests;
  } cases[] = {
      {"unknown code", nullptr, "authenticate_microsoft", R"({"code":"M.secret-unknown-code"})",
       "Failed to authenticate with Microsoft: error decoding response body", 1},
      {"unknown refresh token", nullptr, "refresh_microsoft_token", R"({"refreshToken":"M.secret-refresh"})",
       "Failed to refresh Microsoft token: error decoding response body", 1},
      {"xsts refusal", [&] { behave([](auto& b) { b.xsts_refusal = SignInChain::kChildAccount; }); },
       "authenticate_microsoft", "", "Failed to authenticate with Microsoft: error decoding response body", 3},
      {"empty xui", [&] { behave([](auto& b) { b.empty_xui = true; }); }, "authenticate_microsoft", "",
       "Failed to authenticate with Microsoft: No XUI claims found.", 3},
      {"profile NOT_FOUND", [&] { behave([](auto& b) { b.profile_not_found = true; }); }, "authenticate_microsoft", "",
       "Failed to authenticate with Microsoft: NOT_FOUND", 5},
      {"profile NOT_FOUND on refresh", [&] { behave([](auto& b) { b.profile_not_found = true; }); },
       "refresh_microsoft_token", R"({"refreshToken":"M.preset-refresh"})",
       "Failed to refresh Microsoft token: NOT_FOUND", 5},
      {"code of the wrong type", nullptr, "authenticate_microsoft", R"({"code":5})",
       "invalid args `code` for command `authenticate_microsoft`: invalid type: integer `5`, expected a string", 0},
      {"refresh token missing", nullptr, "refresh_microsoft_token", R"({})",
       "invalid args `refreshToken` for command `refresh_microsoft_token`: command refresh_microsoft_token missing "
       "required key refreshToken",
       0},
  };
  // Registered once before the loop. The refresh case below still reaches the profile with this
  // token, so the accepted token survives each reset().
  chain.accept_refresh_token("M.preset-refresh");
  for (const Case& c : cases) {
    // Each case starts from a fresh chain and the default behaviour with the fixed exp, then
    // applies its own change.
    chain.reset();
    SignInChain::Behaviour b;
    b.game_token_exp = 1'900'000'000;
    chain.set_behaviour(b);
    if (c.arrange) c.arrange();
    const std::string code = chain.issue_code();
    // Empty args mean signing in with a freshly issued valid code, so the failure comes from the
    // arranged behaviour and not from the code.
    auto r = call_command(c.command, c.args.empty() ? R"({"code":")" + code + R"("})" : c.args);
    ASSERT_TRUE(r.answered) << c.name;
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.text(), c.want) << c.name;
    // The codes and tokens in the cases contain "secret", so this checks that none of them appears
    // in the text.
    EXPECT_EQ(r.text().find("secret"), std::string::npos) << c.name;
    EXPECT_EQ(r.text().find(code), std::string::npos) << c.name;
    EXPECT_TRUE(r.events.empty()) << c.name;
    EXPECT_EQ(chain.request_log().size(), c.requests) << c.name;
  }

  // After the loop the login base is replaced to provoke transport and URL-parse failures; each
  // command puts its own prefix before the same underlying text.
  context.endpoints.microsoft_login = dead_login;
  auto unreachable = call_command("authenticate_microsoft", R"({"code":"M.secret"})");
  EXPECT_EQ(unreachable.text(),
            "Failed to authenticate with Microsoft: error sending request for url (http://127.0.0.1:1/oauth20_token.srf)");
  context.endpoints.microsoft_login = "not an address";
  EXPECT_EQ(call_command("create_microsoft_auth_link", "{}").text(),
            "Failed to create Microsoft auth link: relative URL without a base");
  EXPECT_EQ(call_command("open_microsoft_auth_and_get_url", "{}").text(),
            "Failed to create auth URL: relative URL without a base");
  EXPECT_EQ(call_command("open_microsoft_auth_modal", "{}").text(), "Failed to create auth URL: relative URL without a base");
}

// Both link commands ignore their arguments and build the link on the fake's login base, so the
// redirect address is the fake's loopback address too.
TEST_F(SignInCommandsTest, LinkCommands) {
  for (const char* name : {"create_microsoft_auth_link", "open_microsoft_auth_and_get_url"}) {
    auto r = call_command(name, R"({"ignored":1})");
    ASSERT_TRUE(r.ok) << name;
    const std::regex shape(chain.base_url(Role::Login) +
                           "/oauth20_authorize\\.srf\\?response_type=code&client_id=00000000402b5328"
                           "&state=[A-Za-z0-9_-]{22}&redirect_uri=http%3A%2F%2F127\\.0\\.0\\.1%3A[0-9]+%2Foauth20_desktop\\.srf"
                           "&scope=service%3A%3Auser\\.auth\\.xboxlive\\.com%3A%3AMBI_SSL&prompt=select_account");
    EXPECT_TRUE(std::regex_match(r.text(), shape)) << r.text();
  }
}

// The command returns the extractor's code or text without a prefix; a url of the wrong type fails
// during argument decoding.
TEST_F(SignInCommandsTest, ExtractCodeFromRedirectUrl) {
  struct Case {
    std::string args;
    bool ok;
    std::string want;
  } cases[] = {
      {R"({"url":"https://login.live.com/oauth20_desktop.srf?code=M.C1&lc=1033"})", true, "M.C1"},
      {R"({"url":"code="})", true, ""},
      {R"({"url":"?error=access_denied&code=M.C2"})", true, "M.C2"},
      {R"({"url":"?error=access_denied"})", false, "Microsoft authentication error: access_denied"},
      {R"({"url":""})", false, "No authorization code found in URL"},
      {R"({"url":5})", false,
       "invalid args `url` for command `extract_code_from_redirect_url`: invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = call_command("extract_code_from_redirect_url", c.args);
    EXPECT_EQ(r.ok, c.ok) << c.args;
    EXPECT_EQ(r.text(), c.want) << c.args;
  }
}

// The window opens on the link; the fake's authorization page redirects to the desktop redirect
// address with a code and the link's state; the watcher takes the code and closes the window.
TEST_F(SignInCommandsTest, ModalReturnsTheCodeThatAuthenticates) {
  // The recording windows log every call and every address a window visits, so the test can
  // inspect what the command did.
  auto windows = std::make_shared<RecordingWindows>();
  CallOptions options;
  options.windows = windows;
  auto r = call_command("open_microsoft_auth_modal", "{}", options);
  ASSERT_TRUE(r.ok) << r.text();
  // The command's JSON result is the code string itself, which is passed unchanged as the code
  // argument below.
  EXPECT_TRUE(std::regex_match(r.text(), std::regex("M\\.C5_BAY\\.2\\.U\\.fake-code-[0-9]+"))) << r.text();

  const auto opened = windows->opened();
  ASSERT_EQ(opened.size(), 1u);
  const auto& w = opened[0];
  EXPECT_EQ(w.label, "microsoft-auth");
  EXPECT_EQ(w.title, "Microsoft Authentication");
  EXPECT_EQ(w.width, 600);
  EXPECT_EQ(w.height, 800);
  EXPECT_TRUE(w.centered && w.resizable && w.maximizable);
  EXPECT_FALSE(w.minimizable || w.always_on_top);
  auto link = mirvane::auth::parse_url(w.address.reveal());
  ASSERT_TRUE(link.ok());
  // The window opened on the authorization path of the fake's login base.
  EXPECT_EQ(chain.base_url(Role::Login), "http://" + link->host + ":" + link->port);
  EXPECT_EQ(link->path, "/oauth20_authorize.srf");
  // The window landed on the redirect carrying the link's own state.
  const auto landed = windows->last_address(1);
  ASSERT_TRUE(landed.has_value());
  auto landed_url = mirvane::auth::parse_url(*landed);
  EXPECT_EQ(mirvane::auth::query_value(*landed_url->query, "state"),
            mirvane::auth::query_value(*link->query, "state"));
  // The window is opened first and closed last, once the code has been taken.
  const auto calls = windows->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().op, "open microsoft-auth");
  EXPECT_EQ(calls.back().op, "close");

  auto account = call_command("authenticate_microsoft", R"({"code":)" + r.json + "}");
  ASSERT_TRUE(account.ok) << account.text();
  EXPECT_EQ(account.json, account_json(chain.last_refresh_token()));
}

// Each case scripts what the window does. When a case ends, exactly one close call is expected if
// the command closed the window after its time limit or if the window landed on an error redirect.
// No close is expected when the player closed or hid the window or the open was refused.
TEST_F(SignInCommandsTest, ModalFailures) {
  using Script = RecordingWindows::Script;
  struct Case {
    std::string name;
    std::function<void()> arrange;
    Script script;
    std::optional<std::string> refuse;
    std::string want;
    bool closed_by_command;  // the command (not the watcher) asked the window to close
  } cases[] = {
      {"service redirects with an error", [&] { behave([](auto& b) { b.authorize_error = "access_denied"; }); },
       RecordingWindows::follow_loopback_redirects(), std::nullopt, "Microsoft authentication error: access_denied",
       false},
      {"player closes the window", nullptr,
       [](RecordingWindows& ws, bridge::WindowId id, const bridge::ExternalWindow&) {
         // Closes the window from another thread after 30ms, while the command is still polling.
         ws.in_background([&ws, id] {
           std::this_thread::sleep_for(30ms);
           ws.close_by_player(id);
         });
       },
       std::nullopt, "Authentication window was closed", false},
      {"window hidden", nullptr,
       [](RecordingWindows& ws, bridge::WindowId id, const bridge::ExternalWindow&) { ws.hide(id); }, std::nullopt,
       "Authentication window was closed", false},
      {"time limit", [&] { context.sign_in_window.limit = 150ms; },
       RecordingWindows::stay(), std::nullopt, "Authentication timeout", true},
      {"a code with a foreign state is passed over until the limit", [&] { context.sign_in_window.limit = 150ms; },
       [](RecordingWindows& ws, bridge::WindowId id, const bridge::ExternalWindow&) {
         // Lands on a redirect whose state is not the link's, so the code is ignored and the
         // command waits until its limit.
         ws.navigate(id, "http://127.0.0.1:9/oauth20_desktop.srf?code=M.FORGED&state=AAAAAAAAAAAAAAAAAAAAAA");
       },
       std::nullopt, "Authentication timeout", true},
      {"window refused", nullptr, RecordingWindows::stay(), "a window with label `microsoft-auth` already exists",
       "Failed to create auth window: a window with label `microsoft-auth` already exists", false},
  };
  for (const Case& c : cases) {
    chain.reset();
    // Runs before arrange, so a limit lowered by an earlier case does not carry over and only the
    // cases that lower it use 150ms.
    short_waits();
    if (c.arrange) c.arrange();
    auto windows = std::make_shared<RecordingWindows>(c.script);
    if (c.refuse) windows->refuse_next_open(*c.refuse);
    CallOptions options;
    options.windows = windows;
    auto r = call_command("open_microsoft_auth_modal", "{}", options);
    ASSERT_TRUE(r.answered) << c.name;
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.text(), c.want) << c.name;
    EXPECT_TRUE(r.events.empty()) << c.name;
    std::size_t closes = 0;
    for (const auto& call : windows->calls()) closes += call.op == "close";
    // An error redirect also ends with exactly one close, even though the command's own close flag
    // is false.
    const bool expect_close = c.closed_by_command || c.want.rfind("Microsoft authentication error", 0) == 0;
    EXPECT_EQ(closes, expect_close ? 1u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace ostrel::commands
