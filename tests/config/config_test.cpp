/*
 * Pins the built-in application context: product identity and version text, the package version
 * split into numbers, security and build settings, the granted permission count and whether assets
 * are served. It also pins the single main window's record, the embedded window icon's size and
 * pixels, and the version format parse_semver accepts.
 */
#include <gtest/gtest.h>

#include "config/app_config.h"

using namespace ostrel::config;

namespace {

TEST(AppContext, IdentityAndPackage) {
  AppContext ctx = build_app_context();
  EXPECT_EQ(ctx.config.product_name, "Ostrel Launcher");
  EXPECT_EQ(ctx.config.version, "0.8.3");
  EXPECT_EQ(ctx.config.identifier, "com.ostrel.launcher");
  EXPECT_EQ(ctx.package.name, "Ostrel Launcher");
  EXPECT_EQ(ctx.package.version.major, 0u);
  EXPECT_EQ(ctx.package.version.minor, 8u);
  EXPECT_EQ(ctx.package.version.patch, 3u);
  // text() must give back exactly the configured version string.
  EXPECT_EQ(ctx.package.version.text(), "0.8.3");
  EXPECT_EQ(ctx.package.authors, "you");
  EXPECT_EQ(ctx.package.crate_name, "Ostrel_Launcher");
  EXPECT_FALSE(ctx.config.security.csp);
  EXPECT_FALSE(ctx.config.security.dev_csp);
  EXPECT_FALSE(ctx.config.security.with_global_api);
  EXPECT_EQ(ctx.config.build.frontend_dist, "../dist");
  EXPECT_EQ(ctx.config.build.bundle_icons,
            (std::vector<std::string>{"icons/icon.png", "icons/ricon.ico"}));
  // The same 105 keys that resolve_permissions yields in the permissions tests.
  EXPECT_EQ(ctx.permissions.granted.size(), 105u);
  EXPECT_TRUE(ctx.serve_asset);
}

TEST(AppContext, MainWindowRecord) {
  AppContext ctx = build_app_context();
  ASSERT_EQ(ctx.config.windows.size(), 1u);
  const WindowConfig* w = ctx.window("main");
  ASSERT_NE(w, nullptr);
  // Lookup is by label, and an unknown label gives nullptr rather than a default record.
  EXPECT_EQ(ctx.window("microsoft-auth"), nullptr);
  EXPECT_TRUE(w->create);
  EXPECT_EQ(w->url, "index.html");
  EXPECT_EQ(w->title, "");
  EXPECT_EQ(w->width, 980.0);
  EXPECT_EQ(w->height, 552.0);
  EXPECT_EQ(w->min_width, 980.0);
  EXPECT_EQ(w->min_height, 552.0);
  // Each of these converts to false, so no maximum size or fixed position is set and center
  // applies.
  EXPECT_FALSE(w->max_width || w->max_height || w->x || w->y);
  EXPECT_TRUE(w->center);
  EXPECT_FALSE(w->resizable);
  EXPECT_FALSE(w->maximizable);
  EXPECT_FALSE(w->minimizable);
  EXPECT_TRUE(w->closable);
  EXPECT_FALSE(w->decorations);
  EXPECT_TRUE(w->transparent);
  EXPECT_TRUE(w->shadow && w->visible && w->focus && w->focusable && w->drag_drop_enabled);
  EXPECT_FALSE(w->fullscreen || w->maximized || w->always_on_top || w->always_on_bottom ||
               w->skip_taskbar || w->visible_on_all_workspaces || w->content_protected ||
               w->incognito || w->zoom_hotkeys_enabled || w->javascript_disabled);
  // No user agent override is set.
  EXPECT_FALSE(w->user_agent);
}

TEST(AppContext, WindowIcon) {
  Icon icon = window_icon();
  ASSERT_NE(icon.rgba, nullptr);
  EXPECT_EQ(icon.width, 256);
  EXPECT_EQ(icon.height, 256);
  // 262144 is 256 × 256 pixels × 4 RGBA bytes.
  EXPECT_EQ(kIconBytes, 262144u);
  // Pixels are row-major with 4 bytes each, and alpha is the fourth. For (128, 20) that is
  // (20·256+128)·4+3 = 20995.
  auto alpha = [&](int x, int y) { return icon.rgba[(size_t(y) * 256 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);      // transparent corner
  EXPECT_EQ(alpha(255, 255), 0);
  EXPECT_EQ(alpha(128, 20), 255);  // opaque body
  // Not one flat colour: the ring differs from the body.
  const std::uint8_t* ring = &icon.rgba[(size_t(128) * 256 + 128 + 65) * 4];
  // The two sample pixels sit on row 128, at 65 and 100 pixels right of centre; only their RGB
  // bytes are compared.
  const std::uint8_t* body = &icon.rgba[(size_t(128) * 256 + 128 + 100) * 4];
  EXPECT_NE(std::vector<int>(ring, ring + 3), std::vector<int>(body, body + 3));
}

TEST(SemVer, Parse) {
  struct Case {
    const char* text;
    bool ok;
    unsigned a, b, c;
  };
  // Valid text is exactly three dot-separated unsigned numbers with no leading zero or sign. Two
  // parts, four parts, an empty part, a letter or "01" are all rejected.
  const Case cases[] = {
      {"0.8.3", true, 0, 8, 3},     {"10.20.30", true, 10, 20, 30}, {"1.2", false, 0, 0, 0},
      {"1.2.3.4", false, 0, 0, 0},  {"01.2.3", false, 0, 0, 0},     {"1.2.x", false, 0, 0, 0},
      {"", false, 0, 0, 0},         {"1..3", false, 0, 0, 0},       {"-1.2.3", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto v = parse_semver(c.text);
    ASSERT_EQ(v.has_value(), c.ok) << c.text;
    if (v) {
      EXPECT_EQ(v->major, c.a);
      EXPECT_EQ(v->minor, c.b);
      EXPECT_EQ(v->patch, c.c);
      // A parsed version must print back to the same text.
      EXPECT_EQ(v->text(), c.text);
    }
  }
}

}  // namespace
