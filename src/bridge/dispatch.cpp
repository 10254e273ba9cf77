#include "src/lib/dispatch.h"

#include <cstring>

#include "src/lib/command.h"
#include "src/lib/commands.h"
#include "src/lib/runtime.h"

namespace ostrel {

namespace {

using Body = CommandAnswer (*)(const CommandCall&);

struct Match {
  Body body = nullptr;
  bool inline_body = false;
};

bool is(std::string_view name, const char* candidate) { return name == candidate; }

// The name's length picks the candidates; the name must then equal one of them byte for byte.
Match match_command(std::string_view n) {
  switch (n.size()) {
    case 12:
      if (is(n, "get_root_dir")) return {&get_root_dir};
      if (is(n, "set_root_dir")) return {&set_root_dir};
      break;
    case 13:
      if (is(n, "launch_ostrel")) return {&launch_ostrel};
      break;
    case 14:
      if (is(n, "update_modpack")) return {&update_modpack};
      if (is(n, "verify_modpack")) return {&verify_modpack};
      if (is(n, "get_system_ram")) return {&get_system_ram};
      break;
    case 20:
      if (is(n, "is_minecraft_running")) return {static_cast<Body>(&is_minecraft_running), true};
      break;
    case 21:
      if (is(n, "check_manifest_update")) return {&check_manifest_update};
      break;
    case 22:
      if (is(n, "authenticate_microsoft")) return {&authenticate_microsoft};
      break;
    case 23:
      if (is(n, "refresh_microsoft_token")) return {&refresh_microsoft_token};
      break;
    case 24:
      if (is(n, "validate_microsoft_token")) return {&validate_microsoft_token};
      break;
    case 25:
      if (is(n, "open_microsoft_auth_modal")) return {&open_microsoft_auth_modal};
      break;
    case 26:
      if (is(n, "create_microsoft_auth_link")) return {&create_microsoft_auth_link};
      break;
    case 29:
      if (is(n, "check_launcher_update_command")) return {&check_launcher_update_command};
      break;
    case 30:
      if (is(n, "extract_code_from_redirect_url")) return {&extract_code_from_redirect_url};
      break;
    case 31:
      if (is(n, "open_microsoft_auth_and_get_url")) return {&open_microsoft_auth_and_get_url};
      break;
    default:
      break;
  }
  return {};
}

// Answers the front end's call with a body's answer (once; later answers are ignored).
void resolve_invoke(Resolver& resolver, CommandAnswer answer) {
  if (answer) {
    resolver.resolve(std::move(*answer));
  } else {
    resolver.reject(std::move(answer.error()));
  }
}

// Starts the body as one task on the runtime; the handler does not wait for it and nothing
// cancels it. The task answers the call whatever happens in the body.
void spawn_command_future(Body body, CommandCall call, Resolver resolver) {
  spawn([body, call = std::move(call), resolver = std::move(resolver)]() mutable {
    try {
      resolve_invoke(resolver, body(call));
    } catch (const std::exception& e) {
      resolver.reject(json_string(std::string("internal error: ") + e.what()));
    } catch (...) {
      resolver.reject(json_string("internal error"));
    }
  });
}

}  // namespace

bool dispatch_command(Invoke invoke) {
  Match m = match_command(invoke.name);
  if (!m.body) return false;

  CommandCall call{std::move(invoke.name), std::move(invoke.payload), std::move(invoke.app)};
  if (m.inline_body) {
    resolve_invoke(invoke.resolver, m.body(call));
    return true;
  }
  spawn_command_future(m.body, std::move(call), std::move(invoke.resolver));
  return true;
}

}  // namespace ostrel
