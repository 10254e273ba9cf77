// plugin:secrets: protected storage of texts under a key, kept by the user's secret service
// (platform/secret_store.h) and never in a file of ours. Each command answers asynchronously,
// within the store's time limit, so a missing or locked service never holds the window:
//   get {key}          the text stored under key, or null
//   set {key, value}   null
//   delete {key}       null, also when nothing was stored
#include "shell/uri_checks.h"
#include "mirvane/json/writer.h"
#include "shell/services/services.h"

namespace ostrel::shell::services {

namespace {

// "invalid args `{key}` for command `{cmd}`: expected a string"
void reject_not_text(Resolver& r, std::string_view key, const std::string& cmd) {
  r.reject(mirvane::json::json_string("invalid args `" + std::string(key) + "` for command `" + cmd + "`: expected a string"));
}

}  // namespace

void secrets_service(Shell& shell, const std::string& cmd, const Args& args, Resolver& r) {
  if (cmd != "get" && cmd != "set" && cmd != "delete") return reject_unavailable(r, "secrets", cmd);
  auto key = arg_string(args, "key");
  if (!key) return reject_not_text(r, "key", cmd);
  if (!shell.secrets) shell.secrets = std::make_unique<SecretStore>(shell.ctx.config.identifier);
  if (cmd == "get") {
    shell.secrets->lookup(*key, [r](Result<std::optional<std::string>, std::string> found) mutable {
      if (!found) return r.reject(mirvane::json::json_string(found.error()));
      r.resolve(*found ? mirvane::json::json_string(**found) : "null");
    });
    return;
  }
  auto done = [r](Result<void, std::string> result) mutable {
    if (!result) return r.reject(mirvane::json::json_string(result.error()));
    r.resolve("null");
  };
  if (cmd == "delete") return shell.secrets->remove(*key, done);
  auto value = arg_string(args, "value");
  if (!value) return reject_not_text(r, "value", cmd);
  shell.secrets->store(*key, *value, done);
}

}  // namespace ostrel::shell::services
