// The fake Microsoft sign-in chain on loopback: four FakeServers, one per role, as the launcher's
// endpoints name them (OSTREL_MICROSOFT_LOGIN_URL, OSTREL_XBOX_USER_AUTH_URL, OSTREL_XSTS_URL,
// OSTREL_GAME_SERVICES_URL), and the fakeworld service "signin" that serves them.
//
//   login   GET  /oauth20_authorize.srf  checks the link's parameters, then answers 302 to
//                                        /oauth20_desktop.srf?code=...&state=... (or ?error=...)
//           GET  /oauth20_desktop.srf    the desktop redirect page (an empty HTML page)
//           POST /oauth20_token.srf      authorization-code and refresh-token grants
//   user    POST /user/authenticate      Xbox Live user token for a Microsoft access token
//   xsts    POST /xsts/authorize         XSTS token and user hash, or a refusal with its XErr code
//   game    POST /authentication/login_with_xbox   game access token (a JWT with xuid and exp)
//           GET  /minecraft/profile      the player's profile, or NOT_FOUND
//
// Every grant and token is checked the way the real services check them (known, unused code;
// known refresh token; the exact client id, scope, redirect address, site name, relying parties
// and token type), so a request that is not byte-for-byte right is refused as the real service
// would refuse it. Every request is kept (method, target, headers, body) for tests to compare.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/fakeworld/fake_server.h"
#include "tests/fakeworld/services.h"

namespace fakeworld {

class SignInChain {
 public:
  enum class Role { Login, UserAuth, Xsts, GameServices };

  // The signed-in player.
  struct Player {
    std::string xuid = "2535428504476914";
    std::string uhs = "1484569232839219731";
    std::string uuid = "c06f89064c8a49119c29ea1dbd1aab82";
    std::string name = "FakePlayer";
  };

  // XSTS refusal codes ("XErr") of the real service.
  static constexpr std::uint64_t kNoXboxAccount = 2148916233;
  static constexpr std::uint64_t kCountryNotAllowed = 2148916235;
  static constexpr std::uint64_t kAdultVerification = 2148916236;
  static constexpr std::uint64_t kAgeVerification = 2148916237;
  static constexpr std::uint64_t kChildAccount = 2148916238;

  struct Behaviour {
    Player player;
    // The authorization page redirects with this error ("access_denied") instead of a code.
    std::optional<std::string> authorize_error;
    // XSTS refuses with this XErr code.
    std::optional<std::uint64_t> xsts_refusal;
    // XSTS answers an empty "xui" list.
    bool empty_xui = false;
    // The profile endpoint answers NOT_FOUND (an account that owns no game).
    bool profile_not_found = false;
    // The game token's exp claim; 0: one day from now.
    std::uint64_t game_token_exp = 0;
    // The game access token to issue instead of a well-formed JWT (to test the claims).
    std::optional<std::string> game_token_override;
  };

  // One request as the fake received it.
  struct Seen {
    std::string method;
    std::string target;  // path and query, as sent
    std::string path;
    std::multimap<std::string, std::string> headers;  // names lower-cased
    std::string body;
    std::optional<std::string> header(const std::string& lower_name) const;
  };

  SignInChain();
  ~SignInChain();
  SignInChain(const SignInChain&) = delete;
  SignInChain& operator=(const SignInChain&) = delete;

  FakeServer& server(Role role);
  const FakeServer& server(Role role) const { return const_cast<SignInChain*>(this)->server(role); }
  // "http://127.0.0.1:PORT" of a role.
  std::string base_url(Role role) const;
  // The four launcher variables with their addresses, in the order of the roles.
  std::vector<std::pair<std::string, std::string>> variables() const;
  // The desktop redirect address this fake expects as redirect_uri.
  std::string redirect_url() const;

  void set_behaviour(Behaviour behaviour);
  Behaviour behaviour() const;

  // Issues an authorization code as the authorization page would (single use).
  std::string issue_code();
  // Accepts `code` as an authorization code until it is used.
  void accept_code(const std::string& code);
  // Accepts `refresh_token` for the refresh grant (refresh tokens stay valid when used).
  void accept_refresh_token(const std::string& refresh_token);
  // The refresh token of the last token reply.
  std::string last_refresh_token() const;
  // The game access token of the last login reply.
  std::string last_game_token() const;

  // Answers requests of `path` on `role`'s server with `status` and `body` (JSON) instead of the
  // normal answer, until cleared.
  void set_reply(Role role, const std::string& path, int status, std::string body);
  void clear_replies();

  // Back to the start for another case: default behaviour, no replies, faults, kept requests or
  // counts (issued codes and tokens stay valid).
  void reset();

  // Requests received by a role's server, in arrival order.
  std::vector<Seen> requests(Role role) const;
  // Every request of all four roles, in arrival order, as "METHOD path".
  std::vector<std::string> request_log() const;

  // A JWT-shaped token ("header.claims.signature", base64url without padding) whose claims are
  // `claims_json`.
  static std::string make_jwt(const std::string& claims_json);

 private:
  struct State;
  void keep(Role role, const httplib::Request& req);
  bool overridden(Role role, const httplib::Request& req, httplib::Response& res);
  void authorize(const httplib::Request& req, httplib::Response& res);
  void token(const httplib::Request& req, httplib::Response& res);
  void user_authenticate(const httplib::Request& req, httplib::Response& res);
  void xsts_authorize(const httplib::Request& req, httplib::Response& res);
  void game_login(const httplib::Request& req, httplib::Response& res);
  void game_profile(const httplib::Request& req, httplib::Response& res);

  std::unique_ptr<State> state_;
  std::shared_ptr<Traffic> traffic_;
  FakeServer login_, user_, xsts_, game_;
};

// The fakeworld service "signin": the chain with its default player. Besides the codes its
// authorization page issues, it accepts the code "fakeworld-code" and the refresh token
// "fakeworld-refresh-token" (for trying authenticate_microsoft and refresh_microsoft_token by
// hand through ostrel-invoke).
std::unique_ptr<Service> start_signin_service(ServiceContext& context);

}  // namespace fakeworld
