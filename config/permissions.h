// The front end's permission set for the shell's service commands ("plugin:<service>|<command>"),
// resolved once from the capability of the window "main" and the services' permission manifests,
// and the pure admission logic the shell applies to every bridge call.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::config {

// The core services every build of the shell provides; the core default set ("core:default")
// names the default sets of these services.
inline constexpr std::array<std::string_view, 9> kCoreServices = {"app",  "event",     "image",   "menu",  "path",
                                                                 "resources", "tray", "webview", "window"};

// Where a grant admits calls from: the application's own pages (served from the embedded assets).
enum class ExecutionContext { Local };

struct Grant {
  ExecutionContext context = ExecutionContext::Local;
  std::vector<std::string> windows;   // glob patterns over window labels
  std::vector<std::string> webviews;  // glob patterns over web view labels
  std::optional<std::string> scope;   // scope reference (none in this application)
  bool operator==(const Grant&) const = default;
};

// One entry of a URL scope: a glob over the whole URL text; `app` names the application that
// should open it (none here: such an entry admits only calls without `with`).
struct UrlScopeEntry {
  std::string url;
  std::optional<std::string> app;
};

struct UrlScope {
  std::vector<UrlScopeEntry> allow;
  std::vector<UrlScopeEntry> deny;
};

struct PermissionSet {
  std::map<std::string, std::vector<Grant>> granted;  // command key -> grants
  std::map<std::string, std::vector<Grant>> denied;
  std::map<std::string, UrlScope> global_scopes;     // service name -> scope
};

// The permission set of this application (105 keys: the 102 of the front end's capability and
// the three of the shell's protected storage; the opener's URL scope).
PermissionSet resolve_permissions();

// Who sent a call over the bridge.
struct CallOrigin {
  std::string window;   // label of the calling window
  std::string webview;  // label of the calling web view
  bool app_page = false;  // the page is one of the application's own (our scheme, our host)
};

struct Admission {
  enum class Kind {
    AppCommand,       // a bare name: goes to the application's dispatcher, no permission consulted
    ServiceCommand,   // admitted service command: service and command are filled in
    Refused,          // `refusal` holds the text for the page
  };
  Kind kind = Kind::Refused;
  std::string service;
  std::string command;
  std::string refusal;
};

// Decides one call. `installed_services` are the services the shell provides; an admitted command
// of another service is refused with "plugin {} not found".
Admission admit(const PermissionSet& set, std::string_view name, const CallOrigin& origin,
                const std::vector<std::string>& installed_services);

// The opener's URL check: nullopt when `url` may be opened, else the refusal text.
// `with_app` is the `with` member of the call (an application to open it with), if any.
std::optional<std::string> check_open_url(const PermissionSet& set, std::string_view url,
                                          const std::optional<std::string>& with_app);

// Glob match over the whole text: '*' matches any run of characters ('/' included), '?' one
// character; everything else matches itself, case-sensitively.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace ostrel::config
