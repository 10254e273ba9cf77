/*
 * Checks the resolved permission table and the admission rules built on it. resolve_permissions
 * grants 105 "plugin:service|command" keys. Every grant is limited to the "main" window, and some
 * keys are granted twice. admit sorts an incoming command name into an application command, a
 * service command, or a refusal carrying the text the front end receives. check_open_url applies
 * the opener's URL scope. glob_match, the whole-text matcher, is tested on its own.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/permissions.h"

using namespace ostrel::config;

namespace {

// The services treated as registered. "updater" is absent, so its granted commands end as "not
// found" refusals.
const std::vector<std::string> kInstalled = {"app",  "event",   "image",  "menu",   "path",   "resources",
                                             "tray", "webview", "window", "dialog", "opener", "secrets"};

// The third field marks a page served by the app; main_foreign_page shows main with false being
// refused.
CallOrigin main_app_page() { return CallOrigin{"main", "main", true}; }

TEST(PermissionSet, ResolvedShape) {
  PermissionSet set = resolve_permissions();
  EXPECT_EQ(set.granted.size(), 105u);
  EXPECT_TRUE(set.denied.empty());

  Grant expected;
  expected.windows = {"main"};
  std::set<std::string> doubled;
  for (const auto& [key, grants] : set.granted) {
    // Every key holds one or two grants, and each grant equals a plain grant for window "main".
    ASSERT_TRUE(grants.size() == 1 || grants.size() == 2) << key;
    for (const auto& g : grants) EXPECT_EQ(g, expected) << key;
    if (grants.size() == 2) doubled.insert(key);
  }
  // 27 doubled keys: dialog open plus the 26 window commands of the default set (31 window keys
  // minus the five single grants).
  EXPECT_EQ(doubled.size(), 27u);
  EXPECT_TRUE(doubled.count("plugin:dialog|open"));
  for (const auto& key : doubled) {
    EXPECT_TRUE(key == "plugin:dialog|open" || key.rfind("plugin:window|", 0) == 0) << key;
  }
  // The window commands granted one by one are not doubled.
  for (const char* single : {"plugin:window|close", "plugin:window|minimize", "plugin:window|maximize",
                             "plugin:window|toggle_maximize", "plugin:window|start_dragging"}) {
    ASSERT_TRUE(set.granted.count(single)) << single;
    EXPECT_EQ(set.granted.at(single).size(), 1u) << single;
  }

  // Per service counts.
  std::map<std::string, int> per_service;
  for (const auto& [key, grants] : set.granted) {
    // "plugin:" is 7 characters, so this takes the text up to '|'. For "plugin:menu|new", find
    // gives 11 and the service is the 4 characters "menu".
    per_service[key.substr(7, key.find('|') - 7)]++;
  }
  // The counts add up to 105, matching the total checked above.
  std::map<std::string, int> want = {{"app", 5},   {"dialog", 5},   {"event", 4},  {"image", 5},
                                     {"menu", 22}, {"opener", 2},   {"path", 8},   {"resources", 1},
                                     {"secrets", 3}, {"tray", 11},  {"updater", 4}, {"webview", 4},
                                     {"window", 31}};
  EXPECT_EQ(per_service, want);

  // Only the opener has a global scope. Its four allow patterns all have app unset, and it has no
  // deny entries.
  ASSERT_EQ(set.global_scopes.size(), 1u);
  const UrlScope& opener = set.global_scopes.at("opener");
  std::vector<std::string> allow;
  for (const auto& e : opener.allow) {
    allow.push_back(e.url);
    EXPECT_FALSE(e.app);
  }
  EXPECT_EQ(allow, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(opener.deny.empty());
}

TEST(PermissionSet, GrantedKeysByName) {
  // The resolved table, service by service; window's default set plus its five single grants.
  const std::map<std::string, std::vector<std::string>> table = {
      {"app", {"bundle_type", "identifier", "name", "version", "shell_version"}},
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory"}},
      {"resources", {"close"}},
      {"secrets", {"delete", "get", "set"}},
      {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
                "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window", {"available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                  "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
                  "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                  "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable",
                  "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
                  "scale_factor", "theme", "title", "close", "maximize", "minimize", "start_dragging",
                  "toggle_maximize"}},
  };
  std::set<std::string> want;
  for (const auto& [service, commands] : table) {
    for (const auto& c : commands) want.insert("plugin:" + service + "|" + c);
  }
  // A duplicate in the table would shrink the set, so the size check guards the table itself.
  ASSERT_EQ(want.size(), 105u);
  std::set<std::string> got;
  for (const auto& [key, grants] : resolve_permissions().granted) got.insert(key);
  EXPECT_EQ(got, want);
}

struct AdmitCase {
  std::string name;
  CallOrigin origin;
  Admission::Kind kind;
  // Only checked when kind is Refused.
  std::string refusal;  // for Refused
};

TEST(PermissionSet, Admission) {
  const PermissionSet set = resolve_permissions();
  const CallOrigin main = main_app_page();
  const CallOrigin auth_window{"microsoft-auth", "microsoft-auth", false};
  const CallOrigin auth_window_app_page{"microsoft-auth", "microsoft-auth", true};
  const CallOrigin main_foreign_page{"main", "main", false};
  using K = Admission::Kind;
  // Every permission refusal uses this text, with the requested name quoted exactly as sent.
  auto acl = [](const std::string& n) { return "Command " + n + " not allowed by ACL"; };
  // Names match exactly: "plugin:Window|close", a missing '|' or an empty name all fall to the ACL
  // refusal. The updater rows show the permission check runs first. From main the grant passes and
  // the missing service answers "not found", while from the auth window the ACL text wins.
  const std::vector<AdmitCase> cases = {
      // What the front end sends.
      {"plugin:window|close", main, K::ServiceCommand, ""},
      {"plugin:window|start_dragging", main, K::ServiceCommand, ""},
      {"plugin:window|internal_toggle_maximize", main, K::ServiceCommand, ""},
      {"plugin:window|minimize", main, K::ServiceCommand, ""},
      {"plugin:app|version", main, K::ServiceCommand, ""},
      {"plugin:event|listen", main, K::ServiceCommand, ""},
      {"plugin:event|unlisten", main, K::ServiceCommand, ""},
      {"plugin:dialog|open", main, K::ServiceCommand, ""},
      {"plugin:opener|open_url", main, K::ServiceCommand, ""},
      {"plugin:window|title", main, K::ServiceCommand, ""},
      {"plugin:secrets|get", main, K::ServiceCommand, ""},
      {"plugin:secrets|set", main, K::ServiceCommand, ""},
      {"plugin:secrets|delete", main, K::ServiceCommand, ""},
      // Not granted.
      {"plugin:window|set_title", main, K::Refused, acl("plugin:window|set_title")},
      {"plugin:window|show", main, K::Refused, acl("plugin:window|show")},
      {"plugin:window|hide", main, K::Refused, acl("plugin:window|hide")},
      {"plugin:window|create", main, K::Refused, acl("plugin:window|create")},
      {"plugin:window|destroy", main, K::Refused, acl("plugin:window|destroy")},
      {"plugin:webview|create_webview_window", main, K::Refused,
       acl("plugin:webview|create_webview_window")},
      {"plugin:webview|set_webview_zoom", main, K::Refused, acl("plugin:webview|set_webview_zoom")},
      {"plugin:opener|open_path", main, K::Refused, acl("plugin:opener|open_path")},
      {"plugin:Window|close", main, K::Refused, acl("plugin:Window|close")},  // exact text
      {"plugin:window", main, K::Refused, acl("plugin:window")},
      {"plugin:", main, K::Refused, acl("plugin:")},
      // Wrong window or page.
      {"plugin:app|version", auth_window, K::Refused, acl("plugin:app|version")},
      {"plugin:window|close", auth_window_app_page, K::Refused, acl("plugin:window|close")},
      {"plugin:app|version", main_foreign_page, K::Refused, acl("plugin:app|version")},
      {"plugin:secrets|get", auth_window, K::Refused, acl("plugin:secrets|get")},
      {"plugin:secrets|get", main_foreign_page, K::Refused, acl("plugin:secrets|get")},
      {"plugin:secrets|list", main, K::Refused, acl("plugin:secrets|list")},
      // Admitted, but no such service.
      {"plugin:updater|check", main, K::Refused, "plugin updater not found"},
      {"plugin:updater|download_and_install", main, K::Refused, "plugin updater not found"},
      {"plugin:updater|check", auth_window, K::Refused, acl("plugin:updater|check")},
      // Application commands: no permission consulted.
      {"get_root_dir", main, K::AppCommand, ""},
      {"launch_ostrel", auth_window, K::AppCommand, ""},
      {"open_url", main, K::AppCommand, ""},
  };
  for (const auto& c : cases) {
    // Refusal text is compared only for refusals, and the command name only for application
    // commands.
    Admission a = admit(set, c.name, c.origin, kInstalled);
    EXPECT_EQ(a.kind, c.kind) << c.name << " from " << c.origin.window;
    if (c.kind == K::Refused) {
      EXPECT_EQ(a.refusal, c.refusal) << c.name;
    }
    if (c.kind == K::AppCommand) {
      // A name without the "plugin:" prefix is passed on whole as the command, whatever window
      // sent it.
      EXPECT_EQ(a.command, c.name);
    }
  }

  // For admitted service commands the name is split at '|' into service and command.
  Admission split = admit(set, "plugin:dialog|open", main, kInstalled);
  EXPECT_EQ(split.service, "dialog");
  EXPECT_EQ(split.command, "open");

  // A service the application did not register answers "plugin {} not found".
  std::vector<std::string> without_opener = {"app", "window", "event", "dialog"};
  // A granted command still fails when its service is not in the registered list passed in.
  EXPECT_EQ(admit(set, "plugin:opener|open_url", main, without_opener).refusal,
            "plugin opener not found");
}

TEST(PermissionSet, EveryGrantedKeyIsAdmittedOnlyForMain) {
  const PermissionSet set = resolve_permissions();
  std::vector<std::string> all = kInstalled;
  // Adding updater makes every granted key's service present, so all of them can be admitted from
  // main.
  all.push_back("updater");
  for (const auto& [key, grants] : set.granted) {
    EXPECT_EQ(admit(set, key, main_app_page(), all).kind, Admission::Kind::ServiceCommand) << key;
    // "mainx" is refused, so window matching is exact and not by prefix.
    EXPECT_EQ(admit(set, key, CallOrigin{"mainx", "mainx", true}, all).kind, Admission::Kind::Refused)
        << key;
  }
}

// check_open_url returns an empty optional when allowed, otherwise the refusal text.
TEST(PermissionSet, OpenerScope) {
  const PermissionSet set = resolve_permissions();
  struct Case {
    std::string url;
    std::optional<std::string> with;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://example.com/release/setup.exe", std::nullopt, true},
      {"http://example.com", std::nullopt, true},
      {"https://", std::nullopt, true},
      {"mailto:someone@example.com", std::nullopt, true},
      {"tel:+5511999999999", std::nullopt, true},
      {"file:///etc/passwd", std::nullopt, false},
      {"HTTPS://EXAMPLE.COM", std::nullopt, false},
      {"Https://example.com", std::nullopt, false},
      {"https://example.com", std::string("firefox"), false},
      {"javascript:alert(1)", std::nullopt, false},
      {" https://example.com", std::nullopt, false},
      {"https:/example.com", std::nullopt, false},
      {"ftp://example.com", std::nullopt, false},
      {"", std::nullopt, false},
      // The scope is a glob over the whole text: '*' in the address is just a character, and
      // spaces, paths and queries pass as long as the scheme part matches exactly.
      {"https://*", std::nullopt, true},
      {"https://example.com/a b?q=*", std::nullopt, true},
      {"mailto:", std::nullopt, true},
      {"*", std::nullopt, false},
      {"https:*", std::nullopt, false},
      {"http:example.com", std::nullopt, false},
      {"TEL:123", std::nullopt, false},
      {"MailTo:a@b", std::nullopt, false},
      {"app://localhost/", std::nullopt, false},
      {"data:text/html,https://x", std::nullopt, false},
      {"blob:https://example.com/0c8e3f", std::nullopt, false},
      {"https://example.com", std::string(""), false},  // an empty `with` is still a `with`
      {"mailto:a@b", std::string("thunderbird"), false},
  };
  // A scheme must match the allow patterns exactly, in lower case. Any `with` value is refused,
  // even an empty one.
  for (const auto& c : cases) {
    auto r = check_open_url(set, c.url, c.with);
    if (c.allowed) {
      EXPECT_FALSE(r) << c.url;
    } else {
      ASSERT_TRUE(r) << c.url;
      // The refusal quotes the URL exactly as given.
      EXPECT_EQ(*r, "Not allowed to open url " + c.url);
    }
  }

  // A deny entry wins over an allow entry.
  PermissionSet denied = set;
  denied.global_scopes["opener"].deny.push_back({"https://blocked.example/*", std::nullopt});
  EXPECT_TRUE(check_open_url(denied, "https://blocked.example/x", std::nullopt));
  EXPECT_FALSE(check_open_url(denied, "https://fine.example/x", std::nullopt));
}

TEST(GlobMatch, WholeTextCaseSensitive) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // '*' matches any run of characters, including '/' and nothing at all; '?' matches exactly one.
  // Matches are anchored at both ends and case-sensitive. For "a*c" against "abcbc", the star must
  // give up its first stop at 'c' and retry later.
  const Case cases[] = {
      {"https://*", "https://a/b/c?d#e", true},  // '*' crosses '/'
      {"https://*", "https://", true},
      {"https://*", "http://x", false},
      {"https://*", "xhttps://x", false},  // anchored at the start
      {"main", "main", true},
      {"main", "mainx", false},
      {"main", "Main", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"a*c", "abcbc", true},  // backtracking
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*", "", true},
      {"", "", true},
      {"", "x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
  }
}

}  // namespace
