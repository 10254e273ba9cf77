// The application configuration: identity, the window "main", the window icon, build values and
// page security settings, plus the application context the shell is started with. Every value is
// built into the program; nothing here changes while the program runs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/permissions.h"

namespace ostrel::config {

inline constexpr std::string_view kProductName = "Ostrel Launcher";
inline constexpr std::string_view kVersion = "0.8.3";
inline constexpr std::string_view kIdentifier = "com.ostrel.launcher";

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  std::string text() const;
};
// Parses "MAJOR.MINOR.PATCH" (digits only, no leading zeros except "0").
std::optional<SemVer> parse_semver(std::string_view text);

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;  // the build name
};

// The shell's window record, with the members the shell reads.
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;  // an application page
  std::string title;
  double width = 0, height = 0;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool drag_drop_enabled = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool javascript_disabled = false;
  std::optional<std::string> user_agent;
};

struct BuildValues {
  std::string frontend_dist;
  std::string dev_url;
  std::vector<std::string> bundle_icons;
};

struct SecurityConfig {
  std::optional<std::string> csp;      // none
  std::optional<std::string> dev_csp;  // none
  bool with_global_api = false;        // the script interface is not a page global
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  BuildValues build;
  SecurityConfig security;
};

inline constexpr int kIconSize = 256;
inline constexpr size_t kIconBytes = size_t(kIconSize) * kIconSize * 4;  // RGBA

struct Icon {
  const std::uint8_t* rgba = nullptr;  // kIconBytes bytes, row by row, red green blue alpha
  int width = 0, height = 0;
};
// The window icon carried in the program.
Icon window_icon();

// A file served to the web view.
struct ServedFile {
  std::string bytes;
  std::string content_type;
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  Icon icon;
  PermissionSet permissions;
  // Answers one request for an application page (the URL's path, still percent-encoded);
  // nullopt when nothing at all can be served.
  std::function<std::optional<ServedFile>(std::string_view)> serve_asset;

  const WindowConfig* window(std::string_view label) const;
};

// Builds the application context (no input or output, reads no environment).
AppContext build_app_context();

// The embedded front end's request answer (asset_access.cpp, the object library
// ostrel_config_assets; a program may link a stand-in of its own instead).
std::optional<ServedFile> serve_embedded_asset(std::string_view url_path);

}  // namespace ostrel::config
