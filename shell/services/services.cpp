/*
 * Pulls typed members out of a page's argument object and routes each admitted command to its
 * service by name. The arg helpers give nothing for a missing member and for one of another type
 * alike, so callers reject both with one message. A service name that no branch matches gets the
 * same rejection text as an unknown command.
 */
#include "shell/services/services.h"

#include "shell/uri_checks.h"
#include "mirvane/json/writer.h"

namespace ostrel::shell::services {

std::optional<std::string> arg_string(const Args& args, std::string_view key) {
  const Args* v = args.find(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->as_string();
}

std::optional<bool> arg_bool(const Args& args, std::string_view key) {
  const Args* v = args.find(key);
  if (!v || !v->is_bool()) return std::nullopt;
  return v->as_bool();
}

std::optional<double> arg_number(const Args& args, std::string_view key) {
  const Args* v = args.find(key);
  if (!v || !v->is_number()) return std::nullopt;
  // Any JSON number, integral or not, comes back as a double; range checks are left to the caller.
  return v->number_as_double();
}

void reject_unavailable(Resolver& r, std::string_view service, std::string_view cmd) {
  r.reject(mirvane::json::json_string("Command plugin:" + std::string(service) + "|" + std::string(cmd) +
                      " is not available in this application"));
}

// Names are compared in order and the first match takes the command; the service answers through
// `resolver` at once, or keeps a copy to answer later as the secrets service does.
void run_service(Shell& shell, View& view, const std::string& service, const std::string& command,
                 const Args& args, Resolver resolver) {
  if (service == "window") return window_service(shell, view, command, args, resolver);
  if (service == "app") return app_service(shell, command, resolver);
  if (service == "event") return event_service(shell, view, command, args, resolver);
  if (service == "opener") return opener_service(shell, command, args, resolver);
  if (service == "dialog") return dialog_service(shell, view, command, args, resolver);
  if (service == "secrets") return secrets_service(shell, command, args, resolver);
  // Provided services whose commands this application does not use.
  reject_unavailable(resolver, service, command);
}

}  // namespace ostrel::shell::services
