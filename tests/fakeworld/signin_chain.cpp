#include "tests/fakeworld/signin_chain.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <utility>

#include "mirvane/json/json.h"

namespace fakeworld {

namespace {

namespace json = mirvane::json;

// The identifiers the real services expect; written out here, not taken from the launcher.
constexpr const char* kClientId = "00000000402b5328";
constexpr const char* kScope = "service::user.auth.xboxlive.com::MBI_SSL";
constexpr const char* kSiteName = "user.auth.xboxlive.com";
constexpr const char* kXboxRelyingParty = "http://auth.xboxlive.com";
constexpr const char* kGameRelyingParty = "rp://api.minecraftservices.com/";

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// application/x-www-form-urlencoded parsing, as a server does it.
std::string form_decode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::multimap<std::string, std::string> parse_form(const std::string& body) {
  std::multimap<std::string, std::string> out;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t amp = body.find('&', start);
    if (amp == std::string::npos) amp = body.size();
    std::string pair = body.substr(start, amp - start);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      out.emplace(form_decode(pair.substr(0, eq)), eq == std::string::npos ? "" : form_decode(pair.substr(eq + 1)));
    }
    start = amp + 1;
  }
  return out;
}

std::string form_encode(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The one value of `key`, or nullopt when it is missing or given twice.
std::optional<std::string> single(const std::multimap<std::string, std::string>& form, const std::string& key) {
  if (form.count(key) != 1) return std::nullopt;
  return form.find(key)->second;
}

std::string base64url(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    for (int k = 18; k >= 0; k -= 6) out += kAlphabet[(n >> k) & 63];
  }
  if (bytes.size() - i == 1) {
    unsigned n = (unsigned char)bytes[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
  } else if (bytes.size() - i == 2) {
    unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
  }
  return out;
}

const json::Value* member(const json::Value& v, std::string_view key) {
  return v.is_object() ? v.find(key) : nullptr;
}
bool is_text(const json::Value* v, std::string_view want) { return v && v->is_string() && v->as_string() == want; }

void answer_json(httplib::Response& res, int status, std::string body) {
  res.status = status;
  res.set_content(std::move(body), "application/json; charset=utf-8");
}

std::string json_text(const std::string& s) {
  json::Writer w;
  w.string(s);
  return w.take();
}

std::uint64_t now_seconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

constexpr const char* kInstant = "\"IssueInstant\":\"2024-11-02T10:00:00.0000000Z\",\"NotAfter\":\"2024-11-16T10:00:00.0000000Z\"";

}  // namespace

struct SignInChain::State {
  mutable std::mutex mu;
  Behaviour behaviour;
  std::uint64_t counter = 0;
  std::set<std::string> codes, refresh_tokens, access_tokens, user_tokens, xsts_tokens, game_tokens;
  std::string last_refresh, last_game;
  std::map<std::pair<Role, std::string>, std::pair<int, std::string>> replies;
  std::map<Role, std::vector<Seen>> seen;
  std::vector<std::string> log;

  std::string next(const std::string& prefix) { return prefix + std::to_string(++counter); }
};

std::optional<std::string> SignInChain::Seen::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

SignInChain::SignInChain()
    : state_(std::make_unique<State>()), traffic_(std::make_shared<Traffic>()), login_(traffic_), user_(traffic_),
      xsts_(traffic_), game_(traffic_) {
  auto on = [this](FakeServer& server, Role role, const char* method, const char* path,
                   void (SignInChain::*handler)(const httplib::Request&, httplib::Response&)) {
    server.route(method, path, [this, role, handler](const httplib::Request& req, httplib::Response& res) {
      keep(role, req);
      if (overridden(role, req, res)) return;
      (this->*handler)(req, res);
    });
  };
  on(login_, Role::Login, "GET", "/oauth20_authorize.srf", &SignInChain::authorize);
  on(login_, Role::Login, "POST", "/oauth20_token.srf", &SignInChain::token);
  login_.route("GET", "/oauth20_desktop.srf", [this](const httplib::Request& req, httplib::Response& res) {
    keep(Role::Login, req);
    res.set_content("<!DOCTYPE html><html><head><title>Signed in</title></head><body></body></html>",
                    "text/html; charset=utf-8");
  });
  on(user_, Role::UserAuth, "POST", "/user/authenticate", &SignInChain::user_authenticate);
  on(xsts_, Role::Xsts, "POST", "/xsts/authorize", &SignInChain::xsts_authorize);
  on(game_, Role::GameServices, "POST", "/authentication/login_with_xbox", &SignInChain::game_login);
  on(game_, Role::GameServices, "GET", "/minecraft/profile", &SignInChain::game_profile);
}

SignInChain::~SignInChain() = default;

FakeServer& SignInChain::server(Role role) {
  switch (role) {
    case Role::Login: return login_;
    case Role::UserAuth: return user_;
    case Role::Xsts: return xsts_;
    case Role::GameServices: return game_;
  }
  return login_;
}

std::string SignInChain::base_url(Role role) const { return server(role).base_url(); }

std::vector<std::pair<std::string, std::string>> SignInChain::variables() const {
  return {{"OSTREL_MICROSOFT_LOGIN_URL", base_url(Role::Login)},
          {"OSTREL_XBOX_USER_AUTH_URL", base_url(Role::UserAuth)},
          {"OSTREL_XSTS_URL", base_url(Role::Xsts)},
          {"OSTREL_GAME_SERVICES_URL", base_url(Role::GameServices)}};
}

std::string SignInChain::redirect_url() const { return base_url(Role::Login) + "/oauth20_desktop.srf"; }

void SignInChain::set_behaviour(Behaviour behaviour) {
  std::lock_guard lock(state_->mu);
  state_->behaviour = std::move(behaviour);
}

SignInChain::Behaviour SignInChain::behaviour() const {
  std::lock_guard lock(state_->mu);
  return state_->behaviour;
}

std::string SignInChain::issue_code() {
  std::lock_guard lock(state_->mu);
  std::string code = state_->next("M.C5_BAY.2.U.fake-code-");
  state_->codes.insert(code);
  return code;
}

void SignInChain::accept_code(const std::string& code) {
  std::lock_guard lock(state_->mu);
  state_->codes.insert(code);
}

void SignInChain::accept_refresh_token(const std::string& refresh_token) {
  std::lock_guard lock(state_->mu);
  state_->refresh_tokens.insert(refresh_token);
}

std::string SignInChain::last_refresh_token() const {
  std::lock_guard lock(state_->mu);
  return state_->last_refresh;
}

std::string SignInChain::last_game_token() const {
  std::lock_guard lock(state_->mu);
  return state_->last_game;
}

void SignInChain::set_reply(Role role, const std::string& path, int status, std::string body) {
  std::lock_guard lock(state_->mu);
  state_->replies[{role, path}] = {status, std::move(body)};
}

void SignInChain::clear_replies() {
  std::lock_guard lock(state_->mu);
  state_->replies.clear();
}

void SignInChain::reset() {
  {
    std::lock_guard lock(state_->mu);
    state_->behaviour = Behaviour{};
    state_->replies.clear();
    state_->seen.clear();
    state_->log.clear();
  }
  for (FakeServer* server : {&login_, &user_, &xsts_, &game_}) {
    server->clear_faults();
    server->reset_counts();
  }
}

std::vector<SignInChain::Seen> SignInChain::requests(Role role) const {
  std::lock_guard lock(state_->mu);
  auto it = state_->seen.find(role);
  return it == state_->seen.end() ? std::vector<Seen>{} : it->second;
}

std::vector<std::string> SignInChain::request_log() const {
  std::lock_guard lock(state_->mu);
  return state_->log;
}

std::string SignInChain::make_jwt(const std::string& claims_json) {
  return base64url(R"({"kid":"fake","alg":"RS256"})") + "." + base64url(claims_json) + "." + base64url("fake signature");
}

void SignInChain::keep(Role role, const httplib::Request& req) {
  Seen seen;
  seen.method = req.method;
  seen.target = req.target;
  seen.path = req.path;
  for (const auto& [k, v] : req.headers) seen.headers.emplace(lower(k), v);
  seen.body = req.body;
  std::lock_guard lock(state_->mu);
  state_->log.push_back(req.method + " " + req.path);
  state_->seen[role].push_back(std::move(seen));
}

bool SignInChain::overridden(Role role, const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(state_->mu);
  auto it = state_->replies.find({role, req.path});
  if (it == state_->replies.end()) return false;
  answer_json(res, it->second.first, it->second.second);
  return true;
}

void SignInChain::authorize(const httplib::Request& req, httplib::Response& res) {
  auto query = parse_form(req.target.find('?') == std::string::npos ? "" : req.target.substr(req.target.find('?') + 1));
  const auto state = single(query, "state");
  const bool valid = single(query, "response_type") == "code" && single(query, "client_id") == kClientId &&
                     single(query, "redirect_uri") == redirect_url() && single(query, "scope") == kScope &&
                     state.has_value();
  if (!valid) {
    res.status = 400;
    res.set_content("<html><body>The request is not valid.</body></html>", "text/html; charset=utf-8");
    return;
  }
  std::string location = redirect_url() + "?";
  const Behaviour b = behaviour();
  if (b.authorize_error) {
    location += "error=" + form_encode(*b.authorize_error) +
                "&error_description=" + form_encode("The user has denied access to the scope requested by the client application.");
  } else {
    location += "code=" + form_encode(issue_code());
  }
  location += "&state=" + form_encode(*state);
  res.status = 302;
  res.set_header("Location", location);
  res.set_content("<html><body>Redirecting</body></html>", "text/html; charset=utf-8");
}

void SignInChain::token(const httplib::Request& req, httplib::Response& res) {
  auto oauth_error = [&](const char* error, const char* description) {
    answer_json(res, 400, std::string("{\"error\":\"") + error + "\",\"error_description\":\"" + description + "\"}");
  };
  if (req.get_header_value("Content-Type") != "application/x-www-form-urlencoded") {
    return oauth_error("invalid_request", "The request body must be form-encoded.");
  }
  const auto form = parse_form(req.body);
  if (single(form, "client_id") != kClientId) return oauth_error("unauthorized_client", "The client does not exist.");
  if (single(form, "scope") != kScope) return oauth_error("invalid_scope", "The provided value for 'scope' is not valid.");
  if (single(form, "redirect_uri") != redirect_url()) {
    return oauth_error("invalid_request", "The provided value for 'redirect_uri' is not valid.");
  }
  const auto grant = single(form, "grant_type");
  std::lock_guard lock(state_->mu);
  if (grant == "authorization_code") {
    const auto code = single(form, "code");
    if (!code || state_->codes.erase(*code) == 0) {
      return oauth_error("invalid_grant", "The provided value for the 'code' parameter is not valid.");
    }
  } else if (grant == "refresh_token") {
    const auto refresh = single(form, "refresh_token");
    if (!refresh || state_->refresh_tokens.count(*refresh) == 0) {
      return oauth_error("invalid_grant", "The provided value for the 'refresh_token' parameter is not valid.");
    }
  } else {
    return oauth_error("unsupported_grant_type", "The provided value for 'grant_type' is not supported.");
  }
  const std::string access = state_->next("EwA-fake-access-");
  const std::string refresh = state_->next("M.R3_BAY.-fake-refresh-");
  state_->access_tokens.insert(access);
  state_->refresh_tokens.insert(refresh);
  state_->last_refresh = refresh;
  answer_json(res, 200,
              "{\"token_type\":\"bearer\",\"expires_in\":86400,\"scope\":\"" + std::string(kScope) +
                  "\",\"access_token\":" + json_text(access) + ",\"refresh_token\":" + json_text(refresh) +
                  ",\"user_id\":\"fake-user\"}");
}

void SignInChain::user_authenticate(const httplib::Request& req, httplib::Response& res) {
  auto body = json::parse_value_text(req.body);
  const json::Value* props = body ? member(*body, "Properties") : nullptr;
  const json::Value* ticket = props ? member(*props, "RpsTicket") : nullptr;
  std::lock_guard lock(state_->mu);
  const bool valid = props && is_text(member(*props, "AuthMethod"), "RPS") && is_text(member(*props, "SiteName"), kSiteName) &&
                     ticket && ticket->is_string() && state_->access_tokens.count(ticket->as_string()) &&
                     is_text(member(*body, "RelyingParty"), kXboxRelyingParty) && is_text(member(*body, "TokenType"), "JWT");
  if (!valid) {
    res.status = 400;  // the real service answers a bad ticket with an empty body
    return;
  }
  const std::string token = state_->next("fake-xbl-user-token-");
  state_->user_tokens.insert(token);
  answer_json(res, 200,
              std::string("{") + kInstant + ",\"Token\":" + json_text(token) + ",\"DisplayClaims\":{\"xui\":[{\"uhs\":" +
                  json_text(state_->behaviour.player.uhs) + "}]}}");
}

void SignInChain::xsts_authorize(const httplib::Request& req, httplib::Response& res) {
  auto body = json::parse_value_text(req.body);
  const json::Value* props = body ? member(*body, "Properties") : nullptr;
  const json::Value* tokens = props ? member(*props, "UserTokens") : nullptr;
  std::lock_guard lock(state_->mu);
  const bool valid = props && is_text(member(*props, "SandboxId"), "RETAIL") && tokens && tokens->is_array() &&
                     tokens->as_array().size() == 1 && tokens->as_array()[0].is_string() &&
                     state_->user_tokens.count(tokens->as_array()[0].as_string()) &&
                     is_text(member(*body, "RelyingParty"), kGameRelyingParty) && is_text(member(*body, "TokenType"), "JWT");
  if (!valid) {
    res.status = 400;
    return;
  }
  const Behaviour& b = state_->behaviour;
  if (b.xsts_refusal) {
    answer_json(res, 401,
                "{\"Identity\":\"0\",\"XErr\":" + std::to_string(*b.xsts_refusal) +
                    ",\"Message\":\"\",\"Redirect\":\"https://start.ui.xboxlive.com/CreateAccount\"}");
    return;
  }
  const std::string token = state_->next("fake-xsts-token-");
  state_->xsts_tokens.insert(token);
  const std::string xui = b.empty_xui ? "[]" : "[{\"uhs\":" + json_text(b.player.uhs) + "}]";
  answer_json(res, 200, std::string("{") + kInstant + ",\"Token\":" + json_text(token) + ",\"DisplayClaims\":{\"xui\":" + xui + "}}");
}

void SignInChain::game_login(const httplib::Request& req, httplib::Response& res) {
  auto body = json::parse_value_text(req.body);
  const json::Value* identity = body ? member(*body, "identityToken") : nullptr;
  std::lock_guard lock(state_->mu);
  const Behaviour& b = state_->behaviour;
  bool valid = false;
  if (identity && identity->is_string() && req.get_header_value("Content-Type") == "application/json") {
    const std::string prefix = "XBL3.0 x=" + b.player.uhs + ";";
    const std::string& text = identity->as_string();
    valid = text.rfind(prefix, 0) == 0 && state_->xsts_tokens.count(text.substr(prefix.size()));
  }
  if (!valid) {
    answer_json(res, 401, "{\"path\":\"/authentication/login_with_xbox\",\"errorMessage\":\"Invalid identity token\"}");
    return;
  }
  const std::uint64_t exp = b.game_token_exp ? b.game_token_exp : now_seconds() + 86400;
  const std::string token =
      b.game_token_override ? *b.game_token_override
                            : make_jwt("{\"xuid\":" + json_text(b.player.xuid) + ",\"agg\":\"Adult\",\"sub\":\"" +
                                       state_->next("fake-subject-") + "\",\"auth\":\"XBOX\",\"ns\":\"default\"," +
                                       "\"roles\":[],\"iss\":\"authentication\",\"flags\":[\"twofactorauth\"]," +
                                       "\"profiles\":{\"mc\":" + json_text(b.player.uuid) + "},\"platform\":\"PC_LAUNCHER\"," +
                                       "\"pfd\":[{\"type\":\"mc\",\"id\":" + json_text(b.player.uuid) + ",\"name\":" +
                                       json_text(b.player.name) + "}],\"nbf\":" + std::to_string(now_seconds()) +
                                       ",\"exp\":" + std::to_string(exp) + ",\"iat\":" + std::to_string(now_seconds()) + "}");
  state_->game_tokens.insert(token);
  state_->last_game = token;
  answer_json(res, 200,
              "{\"username\":\"8a4b6c2e-0f1d-4e3a-9b7c-5d6e7f8a9b0c\",\"roles\":[],\"metadata\":{},\"access_token\":" +
                  json_text(token) + ",\"expires_in\":86400,\"token_type\":\"Bearer\"}");
}

void SignInChain::game_profile(const httplib::Request& req, httplib::Response& res) {
  const std::string auth = req.get_header_value("Authorization");
  std::lock_guard lock(state_->mu);
  const Behaviour& b = state_->behaviour;
  if (auth.rfind("Bearer ", 0) != 0 || !state_->game_tokens.count(auth.substr(7))) {
    answer_json(res, 401,
                "{\"path\":\"/minecraft/profile\",\"errorType\":\"UNAUTHORIZED\",\"error\":\"UNAUTHORIZED\","
                "\"errorMessage\":\"\",\"developerMessage\":\"\"}");
    return;
  }
  if (b.profile_not_found) {
    answer_json(res, 404,
                "{\"path\":\"/minecraft/profile\",\"errorType\":\"NOT_FOUND\",\"error\":\"NOT_FOUND\","
                "\"errorMessage\":\"The server has not found anything matching the request URI\","
                "\"developerMessage\":\"The server has not found anything matching the request URI\"}");
    return;
  }
  answer_json(res, 200,
              "{\"id\":" + json_text(b.player.uuid) + ",\"name\":" + json_text(b.player.name) +
                  ",\"skins\":[{\"id\":\"6a6e65e5-76dd-4c3c-a625-162924514568\",\"state\":\"ACTIVE\","
                  "\"url\":\"http://textures.example/texture/1a4af718455d4aab528e7a61f86fa25e6a369d1768dcb13f7df319a713eb810b\","
                  "\"textureKey\":\"1a4af718455d4aab528e7a61f86fa25e6a369d1768dcb13f7df319a713eb810b\","
                  "\"variant\":\"CLASSIC\"}],\"capes\":[],\"profileActions\":{}}");
}

namespace {

class SignInService : public Service {
 public:
  SignInService() {
    chain.accept_code("fakeworld-code");
    chain.accept_refresh_token("fakeworld-refresh-token");
  }
  std::vector<std::pair<std::string, std::string>> variables() const override { return chain.variables(); }
  SignInChain chain;
};

}  // namespace

std::unique_ptr<Service> start_signin_service(ServiceContext&) { return std::make_unique<SignInService>(); }

}  // namespace fakeworld
