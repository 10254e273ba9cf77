// plugin:opener: opens an address with the system's default handler, within the opener's URL scope.
#include "mirvane/json/json.h"
#include "platform/own_environment.h"
#include "shell/gobject_ptr.h"
#include "shell/uri_checks.h"
#include "mirvane/json/writer.h"
#include "shell/services/services.h"

namespace ostrel::shell::services {

std::optional<std::string> open_with_system(const std::string& uri) {
  // The handler starts with the player's environment: without what the program set for itself.
  GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
  for (const std::string& name : own_environment_names()) g_app_launch_context_unsetenv(context.get(), name.c_str());
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), context.get(), &raw)) return std::nullopt;
  GErrorPtr err(raw);
  return err ? std::string(err->message) : std::string("failed to open");
}

void opener_service(Shell& shell, const std::string& cmd, const Args& args, Resolver& r) {
  if (cmd != "open_url") return reject_unavailable(r, "opener", cmd);
  auto url = arg_string(args, "url");
  if (!url) {
    r.reject(mirvane::json::json_string("invalid args `url` for command `open_url`: expected a string"));
    return;
  }
  // A `with` member (other than null) names an application to open the address with.
  std::optional<std::string> with;
  if (const Args* w = args.find("with"); w && !w->is_null()) with = mirvane::json::write_json(*w);
  if (auto refusal = config::check_open_url(shell.ctx.permissions, *url, with)) {
    r.reject(mirvane::json::json_string(*refusal));
    return;
  }
  if (auto err = open_with_system(*url)) {
    r.reject(mirvane::json::json_string("Failed to open url: " + *err));
    return;
  }
  r.resolve("null");
}

}  // namespace ostrel::shell::services
