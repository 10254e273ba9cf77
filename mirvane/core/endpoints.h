// Endpoints: every built-in base address of an outside service, in one value. The defaults are
// the published HTTPS hosts; each is scheme + host (+ port), without a path: callers append the
// paths the services define. Library code takes Endpoints as a parameter; only the program's
// start-up reads the environment (from_environment).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace mirvane {

struct Endpoints {
  std::string version_meta;     // OSTREL_VERSION_META_URL: the version manifest
  std::string launcher_meta;    // OSTREL_LAUNCHER_META_URL: the Java runtime listing
  std::string assets;           // OSTREL_ASSETS_URL: asset objects
  std::string neoforge_maven;   // OSTREL_NEOFORGE_MAVEN_URL
  std::string forge_maven;      // OSTREL_FORGE_MAVEN_URL
  std::string fabric_meta;      // OSTREL_FABRIC_META_URL
  std::string quilt_meta;       // OSTREL_QUILT_META_URL
  std::string microsoft_login;  // OSTREL_MICROSOFT_LOGIN_URL: authorize page, token endpoint, desktop redirect
  std::string xbox_user_auth;   // OSTREL_XBOX_USER_AUTH_URL
  std::string xsts;             // OSTREL_XSTS_URL
  std::string game_services;    // OSTREL_GAME_SERVICES_URL: login with Xbox, profile
  std::string modpack;          // OSTREL_MODPACK_URL: the content server ("/manifest.json")
  std::string release_api;      // OSTREL_RELEASE_API_URL

  // The published hosts.
  static Endpoints defaults();
  // The defaults, each replaced by its environment variable when that is set and not empty.
  // `getenv` is injectable for tests.
  static Endpoints from_environment(
      const std::function<std::optional<std::string>(const char*)>& getenv = nullptr);
};

}  // namespace mirvane
