/*
 * Builds the fixed application context: identity strings, one window labelled "main", build
 * values, package info, permissions, an asset server and the window icon. The icon's RGBA pixels
 * are computed at compile time into a constant table that window_icon points at without copying.
 * parse_semver splits the text at its first two dots and checks each part with parse_part.
 * AppContext::window finds a window by label in the configured list.
 */
#include "config/app_config.h"

#include <charconv>

namespace ostrel::config {

namespace {

// The icon's pixels are computed by the compiler and stored in the program as raw RGBA bytes:
// an orange rounded square with a white ring, transparent outside the rounded corners.
constexpr std::array<std::uint8_t, kIconBytes> make_icon() {
  std::array<std::uint8_t, kIconBytes> px{};
  constexpr int n = kIconSize, radius = 48, margin = 8;
  // For n = 256 this is 255, so 2x - c2 runs from -255 at x = 0 to 255 at x = 255, symmetric about
  // the true centre 127.5 with no fractions.
  constexpr int c2 = 2 * (n / 2) - 1;  // doubled centre, so pixel centres are odd numbers
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      std::uint8_t* p = &px[(size_t(y) * n + x) * 4];
      // Inside the rounded square?
      int lo = margin, hi = n - 1 - margin;
      // Clamps x to the inner rectangle [56, 199] (lo + radius to hi - radius); along straight
      // edges the distance is then zero, so only the four corners are rounded by the circle test.
      int cx = x < lo + radius ? lo + radius : (x > hi - radius ? hi - radius : x);
      int cy = y < lo + radius ? lo + radius : (y > hi - radius ? hi - radius : y);
      bool inside = x >= lo && x <= hi && y >= lo && y <= hi &&
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
      if (!inside) continue;  // transparent
      // Vertical gradient from orange to a deeper orange.
      int t = (y - lo) * 255 / (hi - lo);
      std::uint8_t r = std::uint8_t(249 - t * 30 / 255);
      std::uint8_t g = std::uint8_t(115 - t * 50 / 255);
      std::uint8_t b = std::uint8_t(22 + t * 10 / 255);
      int dx = 2 * x - c2, dy = 2 * y - c2;
      int d2 = dx * dx + dy * dy;  // doubled distance squared
      // Doubled units: the white ring lies 52 to 80 pixels from the centre.
      if (d2 >= (2 * 52) * (2 * 52) && d2 <= (2 * 80) * (2 * 80)) r = g = b = 255;
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = 255;
    }
  }
  return px;
}

constexpr std::array<std::uint8_t, kIconBytes> kIconPixels = make_icon();

bool parse_part(std::string_view s, unsigned& out) {
  // Rejects "" and "07" but accepts "0".
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

std::string SemVer::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  auto a = text.find('.');
  if (a == std::string_view::npos) return std::nullopt;
  auto b = text.find('.', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  if (!parse_part(text.substr(0, a), v.major) || !parse_part(text.substr(a + 1, b - a - 1), v.minor) ||
      !parse_part(text.substr(b + 1), v.patch))
    return std::nullopt;
  return v;
}

Icon window_icon() { return Icon{kIconPixels.data(), kIconSize, kIconSize}; }

const WindowConfig* AppContext::window(std::string_view label) const {
  for (const auto& w : config.windows) {
    // The first match wins; the pointer stays valid only while this context and its window list
    // are unchanged.
    if (w.label == label) return &w;
  }
  return nullptr;
}

AppContext build_app_context() {
  AppContext ctx;
  AppConfig& c = ctx.config;
  c.product_name = std::string(kProductName);
  c.version = std::string(kVersion);
  c.identifier = std::string(kIdentifier);

  WindowConfig w;
  w.label = "main";
  w.create = true;
  w.url = "index.html";
  w.title = "";
  w.width = 980.0;
  w.height = 552.0;
  w.min_width = 980.0;
  w.min_height = 552.0;
  w.center = true;
  w.resizable = false;
  w.maximizable = false;
  w.minimizable = false;
  w.closable = true;
  w.decorations = false;
  w.transparent = true;
  w.shadow = true;
  w.visible = true;
  w.focus = true;
  w.focusable = true;
  w.drag_drop_enabled = true;
  c.windows.push_back(std::move(w));

  c.build.frontend_dist = "../dist";
  c.build.dev_url = "http://localhost:3000";
  c.build.bundle_icons = {"icons/icon.png", "icons/ricon.ico"};

  ctx.serve_asset = &serve_embedded_asset;

  ctx.package.name = c.product_name;
  // The version text is a constant that always parses.
  ctx.package.version = parse_semver(kVersion).value();
  ctx.package.authors = "you";
  ctx.package.description = "Launcher for the Ostrel modpack";
  ctx.package.crate_name = "Ostrel_Launcher";

  ctx.permissions = resolve_permissions();
  ctx.icon = window_icon();
  return ctx;
}

}  // namespace ostrel::config
