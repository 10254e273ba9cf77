// Endpoints: the published hosts by default, each replaced by its environment variable.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "mirvane/core/endpoints.h"

namespace {

using mirvane::Endpoints;

// Each variable in turn gets an environment function that answers only that name. That variable
// must change exactly its own slot to the loopback address, and all twelve other slots must keep
// their defaults.
TEST(Endpoints, EveryVariableReplacesItsHost) {
  // Each entry pairs a variable name with a pointer to the Endpoints member it controls. This lets
  // one loop read and compare any slot.
  const std::map<std::string, std::string Endpoints::*> slots = {
      {"OSTREL_VERSION_META_URL", &Endpoints::version_meta},
      {"OSTREL_LAUNCHER_META_URL", &Endpoints::launcher_meta},
      {"OSTREL_ASSETS_URL", &Endpoints::assets},
      {"OSTREL_NEOFORGE_MAVEN_URL", &Endpoints::neoforge_maven},
      {"OSTREL_FORGE_MAVEN_URL", &Endpoints::forge_maven},
      {"OSTREL_FABRIC_META_URL", &Endpoints::fabric_meta},
      {"OSTREL_QUILT_META_URL", &Endpoints::quilt_meta},
      {"OSTREL_MICROSOFT_LOGIN_URL", &Endpoints::microsoft_login},
      {"OSTREL_XBOX_USER_AUTH_URL", &Endpoints::xbox_user_auth},
      {"OSTREL_XSTS_URL", &Endpoints::xsts},
      {"OSTREL_GAME_SERVICES_URL", &Endpoints::game_services},
      {"OSTREL_MODPACK_URL", &Endpoints::modpack},
      {"OSTREL_RELEASE_API_URL", &Endpoints::release_api},
  };
  const Endpoints defaults = Endpoints::defaults();
  for (const auto& [variable, slot] : slots) {
    // Every default must be an https address.
    EXPECT_TRUE((defaults.*slot).starts_with("https://")) << variable;
    Endpoints e = Endpoints::from_environment([&](const char* name) -> std::optional<std::string> {
      // The name arrives as a const char* and is compared with the std::string variable by
      // content.
      if (variable == name) return std::string("http://127.0.0.1:4321");
      return std::nullopt;
    });
    for (const auto& [other, other_slot] : slots) {
      EXPECT_EQ(e.*other_slot, other == variable ? "http://127.0.0.1:4321" : defaults.*other_slot) << variable;
    }
  }
}

TEST(Endpoints, EmptyValuesAreIgnoredAndTrailingSlashesDropped) {
  const std::map<std::string, std::string> env = {
      {"OSTREL_ASSETS_URL", ""},
      {"OSTREL_VERSION_META_URL", "http://127.0.0.1:9/"},
      {"OSTREL_MODPACK_URL", "http://127.0.0.1:8//"},
  };
  Endpoints e = Endpoints::from_environment([&](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
  EXPECT_EQ(e.assets, Endpoints::defaults().assets);
  EXPECT_EQ(e.version_meta, "http://127.0.0.1:9");
  EXPECT_EQ(e.modpack, "http://127.0.0.1:8");
}

// With no function given, the real process environment is read. The variable is unset right after
// the read, so later tests do not see it, while e keeps the value it read.
TEST(Endpoints, ReadsTheProcessEnvironmentWithoutAFunction) {
  ::setenv("OSTREL_XSTS_URL", "http://127.0.0.1:7", 1);
  Endpoints e = Endpoints::from_environment();
  ::unsetenv("OSTREL_XSTS_URL");
  EXPECT_EQ(e.xsts, "http://127.0.0.1:7");
}

}  // namespace
