// plugin:app: the application's name, version and identifier, and the web engine's version.
#include "shell/uri_checks.h"
#include "mirvane/json/writer.h"
#include "shell/services/services.h"

namespace ostrel::shell::services {

// Each answer is a JSON text: strings go through json_string, so they arrive quoted and escaped.
// Any command not matched below is rejected as unavailable to the app service.
void app_service(Shell& shell, const std::string& cmd, Resolver& r) {
  const auto& c = shell.ctx.config;
  if (cmd == "version") return r.resolve(mirvane::json::json_string(shell.ctx.package.version.text()));
  if (cmd == "name") return r.resolve(mirvane::json::json_string(shell.ctx.package.name));
  if (cmd == "identifier") return r.resolve(mirvane::json::json_string(c.identifier));
  if (cmd == "shell_version") {
    // The WebKit version this code was compiled against, joined as major.minor.micro, so 2, 40 and
    // 5 give "2.40.5".
    return r.resolve(mirvane::json::json_string(std::to_string(WEBKIT_MAJOR_VERSION) + "." +
                                std::to_string(WEBKIT_MINOR_VERSION) + "." +
                                std::to_string(WEBKIT_MICRO_VERSION)));
  }
  // Resolves with JSON null, not a string.
  if (cmd == "bundle_type") return r.resolve("null");
  reject_unavailable(r, "app", cmd);
}

}  // namespace ostrel::shell::services
