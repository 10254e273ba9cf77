/*
 * Supplies the built-in service base addresses and lets the environment override each one.
 * from_environment starts from defaults() and replaces a field only when its variable holds a
 * non-empty value, after trimming trailing slashes from it.
 */
#include "mirvane/core/endpoints.h"

#include <cstdlib>

namespace mirvane {

Endpoints Endpoints::defaults() {
  Endpoints e;
  e.version_meta = "https://piston-meta.mojang.com";
  e.launcher_meta = "https://launchermeta.mojang.com";
  e.assets = "https://resources.download.minecraft.net";
  e.neoforge_maven = "https://maven.neoforged.net";
  e.forge_maven = "https://maven.minecraftforge.net";
  e.fabric_meta = "https://meta.fabricmc.net";
  e.quilt_meta = "https://meta.quiltmc.org";
  e.microsoft_login = "https://login.live.com";
  e.xbox_user_auth = "https://user.auth.xboxlive.com";
  e.xsts = "https://xsts.auth.xboxlive.com";
  e.game_services = "https://api.minecraftservices.com";
  e.modpack = "https://content.ostrel.app";
  e.release_api = "https://api.github.com";
  return e;
}

Endpoints Endpoints::from_environment(const std::function<std::optional<std::string>(const char*)>& getenv) {
  auto read = [&](const char* name) -> std::optional<std::string> {
    // An injected lookup replaces the process environment entirely, and its nullopt means the
    // variable is unset.
    if (getenv) return getenv(name);
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  };
  Endpoints e = defaults();
  auto take = [&](std::string& slot, const char* name) {
    auto v = read(name);
    // An empty variable counts as unset, so the default stays.
    if (!v || v->empty()) return;
    // A base address carries no path: a trailing "/" would double the paths appended to it.
    while (v->size() > 1 && v->back() == '/') v->pop_back();
    slot = *v;
  };
  // Each field reads only its own variable, so the order of these calls does not matter.
  take(e.version_meta, "OSTREL_VERSION_META_URL");
  take(e.launcher_meta, "OSTREL_LAUNCHER_META_URL");
  take(e.assets, "OSTREL_ASSETS_URL");
  take(e.neoforge_maven, "OSTREL_NEOFORGE_MAVEN_URL");
  take(e.forge_maven, "OSTREL_FORGE_MAVEN_URL");
  take(e.fabric_meta, "OSTREL_FABRIC_META_URL");
  take(e.quilt_meta, "OSTREL_QUILT_META_URL");
  take(e.microsoft_login, "OSTREL_MICROSOFT_LOGIN_URL");
  take(e.xbox_user_auth, "OSTREL_XBOX_USER_AUTH_URL");
  take(e.xsts, "OSTREL_XSTS_URL");
  take(e.game_services, "OSTREL_GAME_SERVICES_URL");
  take(e.modpack, "OSTREL_MODPACK_URL");
  take(e.release_api, "OSTREL_RELEASE_API_URL");
  return e;
}

}  // namespace mirvane
