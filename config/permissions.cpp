/*
 * Builds the application's permission set once and decides each bridge call against it.
 * resolve_permissions expands every capability identifier through the manifest table into
 * (service, command) pairs. It keys each pair as "plugin:service|command" with a grant limited to
 * the window "main", and adds the opener's URL scope. admit splits a call name, checks denials
 * before grants, and only then requires the service to be installed; check_open_url applies the
 * opener scope, deny entries first. Every pattern test rests on glob_match, which compares whole
 * strings.
 */
#include "config/permissions.h"

#include <algorithm>
#include <utility>

namespace ostrel::config {

namespace {

// The services' permission manifests: what each default set holds. A permission "allow-x-y"
// grants the single command "x_y".
struct ServiceManifest {
  const char* service;  // as it appears in command keys
  std::vector<const char*> default_set;
};

// Built on first call as a function-local static, so the table is constructed once and stays alive
// for every later caller; default_set_of searches it linearly.
const std::vector<ServiceManifest>& manifests() {
  static const std::vector<ServiceManifest> all = {
      {"app", {"version", "name", "shell_version", "identifier", "bundle_type"}},
      {"dialog", {"ask", "confirm", "message", "save", "open"}},
      {"event", {"listen", "unlisten", "emit", "emit_to"}},
      {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"menu",
       {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
        "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text",
        "is_enabled", "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
        "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path",
       {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
        "is_absolute"}},
      {"resources", {"close"}},
      {"secrets", {"get", "set", "delete"}},
      {"tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
        "set_visible", "set_temp_dir_path", "set_icon_as_template",
        "set_show_menu_on_left_click"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
      {"webview", {"get_all_webviews", "webview_position", "webview_size",
                   "internal_toggle_devtools"}},
      {"window",
       {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
        "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused",
        "is_decorated", "is_resizable", "is_maximizable", "is_minimizable", "is_closable",
        "is_visible", "is_enabled", "title", "current_monitor", "primary_monitor",
        "monitor_from_point", "available_monitors", "cursor_position", "theme",
        "is_always_on_top", "internal_toggle_maximize"}},
  };
  return all;
}

// The capability of the window "main": permission identifiers as the application names them.
const std::vector<const char*> kCapabilityPermissions = {
    "core:default",
    "core:window:default",
    "core:window:allow-close",
    "core:window:allow-minimize",
    "core:window:allow-maximize",
    "core:window:allow-toggle-maximize",
    "core:window:allow-start-dragging",
    "dialog:default",
    "dialog:allow-open",
    "opener:default",
    "updater:default",
    // The shell's protected storage, where the front end keeps the account's tokens.
    "secrets:default",
};

const char* kMainWindow = "main";

// Copies the named service's default commands into strings; an unknown service gives an empty
// vector, so its identifiers expand to nothing rather than failing.
std::vector<std::string> default_set_of(std::string_view service) {
  for (const auto& m : manifests()) {
    if (service == m.service) return {m.default_set.begin(), m.default_set.end()};
  }
  return {};
}

// Expands one permission identifier into (service, command) pairs, each occurrence counted.
void expand(std::string_view id, std::vector<std::pair<std::string, std::string>>& out) {
  // "core:default" stands for the default sets of all kCoreServices; "app" alone adds five pairs,
  // from ("app","version") to ("app","bundle_type").
  if (id == "core:default") {
    for (std::string_view s : kCoreServices) {
      for (auto& c : default_set_of(s)) out.emplace_back(std::string(s), c);
    }
    return;
  }
  // Only the core prefix is stripped, so "core:window:allow-close" and "dialog:allow-open" both
  // reach the same "service:perm" form here.
  if (id.substr(0, 5) == "core:") id.remove_prefix(5);
  auto colon = id.find(':');
  // An identifier with no colon left after stripping adds nothing.
  if (colon == std::string_view::npos) return;
  std::string service(id.substr(0, colon));
  std::string_view perm = id.substr(colon + 1);
  // Any permission that is neither "default" nor "allow-..." is ignored without error.
  if (perm == "default") {
    for (auto& c : default_set_of(service)) out.emplace_back(service, c);
  } else if (perm.substr(0, 6) == "allow-") {
    std::string cmd(perm.substr(6));
    // Hyphens become underscores: "allow-toggle-maximize" yields the command "toggle_maximize",
    // and "allow-start-dragging" yields "start_dragging".
    std::replace(cmd.begin(), cmd.end(), '-', '_');
    out.emplace_back(service, cmd);
  }
}

bool matches_any(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return glob_match(p, label); });
}

bool grant_admits(const Grant& g, const CallOrigin& origin) {
  // A grant applies only to the application's own pages, so a call from any other page is matched
  // by no grant, and by no denial either.
  if (g.context != ExecutionContext::Local || !origin.app_page) return false;
  // Either label list suffices; the grants built here name only windows, so the web view label
  // never decides for them.
  return matches_any(g.windows, origin.window) || matches_any(g.webviews, origin.webview);
}

}  // namespace

PermissionSet resolve_permissions() {
  PermissionSet set;
  std::vector<std::pair<std::string, std::string>> commands;
  // Duplicates are kept: "core:window:default" repeats the window set that "core:default" already
  // expanded, and each occurrence pushes another identical grant under the same key.
  for (const char* id : kCapabilityPermissions) expand(id, commands);
  Grant grant;
  grant.windows = {kMainWindow};
  for (const auto& [service, cmd] : commands) {
    // Keys take the form "plugin:window|close", the same text admit receives as a call name.
    set.granted["plugin:" + service + "|" + cmd].push_back(grant);
  }
  // The opener's default set brings its URL scope.
  set.global_scopes["opener"].allow = {
      {"mailto:*", std::nullopt},
      {"tel:*", std::nullopt},
      {"http://*", std::nullopt},
      {"https://*", std::nullopt},
  };
  return set;
}

Admission admit(const PermissionSet& set, std::string_view name, const CallOrigin& origin,
                const std::vector<std::string>& installed_services) {
  Admission a;
  constexpr std::string_view kPrefix = "plugin:";
  // A name without the "plugin:" prefix bypasses every permission check and is routed to the
  // application's own dispatcher.
  if (name.substr(0, kPrefix.size()) != kPrefix) {
    a.kind = Admission::Kind::AppCommand;
    a.command = std::string(name);
    return a;
  }
  std::string key(name);
  // The refusal quotes the full original name, so a malformed call and an unlisted one read alike.
  auto not_allowed = [&] {
    a.kind = Admission::Kind::Refused;
    a.refusal = "Command " + key + " not allowed by ACL";
    return a;
  };
  std::string_view rest = name.substr(kPrefix.size());
  auto bar = rest.find('|');
  // A "plugin:" name without '|' cannot name a command and is refused as not allowed.
  if (bar == std::string_view::npos) return not_allowed();
  a.service = std::string(rest.substr(0, bar));
  a.command = std::string(rest.substr(bar + 1));

  // Denials are consulted before grants, so a matching denial wins even where a grant would admit;
  // resolve_permissions fills no denials, so this finds nothing for that set.
  if (auto d = set.denied.find(key); d != set.denied.end()) {
    for (const auto& g : d->second) {
      if (grant_admits(g, origin)) return not_allowed();
    }
  }
  auto it = set.granted.find(key);
  if (it == set.granted.end()) return not_allowed();
  // One admitting grant suffices; duplicate grants under a key change nothing.
  bool ok = std::any_of(it->second.begin(), it->second.end(),
                        [&](const Grant& g) { return grant_admits(g, origin); });
  if (!ok) return not_allowed();

  // The installed check comes last, so a permitted call to an absent service reads "plugin x not
  // found", while an unpermitted call never reveals whether its service exists.
  if (std::find(installed_services.begin(), installed_services.end(), a.service) ==
      installed_services.end()) {
    a.kind = Admission::Kind::Refused;
    a.refusal = "plugin " + a.service + " not found";
    return a;
  }
  a.kind = Admission::Kind::ServiceCommand;
  return a;
}

std::optional<std::string> check_open_url(const PermissionSet& set, std::string_view url,
                                          const std::optional<std::string>& with_app) {
  std::string refusal = "Not allowed to open url " + std::string(url);
  auto it = set.global_scopes.find("opener");
  if (it == set.global_scopes.end()) return refusal;
  const UrlScope& scope = it->second;
  // Deny entries are checked first and override any allow entry.
  for (const auto& e : scope.deny) {
    if (glob_match(e.url, url)) return refusal;
  }
  for (const auto& e : scope.allow) {
    if (!glob_match(e.url, url)) continue;
    // An entry naming no application admits only a call that names none either.
    if (e.app ? (with_app && *with_app == *e.app) : !with_app) return std::nullopt;
  }
  return refusal;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with backtracking to the last '*'.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // '?' consumes exactly one character, so it never matches an empty run.
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Records where the last '*' sits and where in the text it began; the star first matches
      // nothing.
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      // On a mismatch, the last star absorbs one more character and the rest of the pattern
      // retries. Trace "a*c" on "abc": 'a' matches, '*' is recorded with mark 1, 'c' fails on 'b',
      // mark becomes 2, and 'c' matches 'c'.
      p = star + 1;
      t = ++mark;
    } else {
      // With no star to fall back on, a literal mismatch or text left over after the pattern
      // fails.
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match an empty remainder, so "mailto:*" admits "mailto:" itself; an empty
  // pattern matches only empty text.
  return p == pattern.size();
}

}  // namespace ostrel::config
