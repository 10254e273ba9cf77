#include "mirvane/install/config.h"

namespace mirvane::install {

Config Config::without_loader() const {
  Config c;
  c.root_dir = root_dir;
  c.version = version;
  c.auth = auth;
  c.version_name = version_name;
  c.instance = instance;
  c.runtime_dir = runtime_dir;
  c.extra_jvm_args = extra_jvm_args;
  c.extra_game_args = extra_game_args;
  c.client = client;
  c.memory = memory;
  c.endpoints = endpoints;
  c.host = host;
  return c;
}

std::filesystem::path Config::runtimes_dir() const {
  if (runtime_dir) return *runtime_dir;
  return root_dir / "runtimes";
}

std::string Config::version_id() const {
  if (version_name) return *version_name;
  if (loader) return version + "-" + loader->version();
  return version;
}

std::filesystem::path Config::version_dir() const { return root_dir / "versions" / version_id(); }

std::filesystem::path Config::client_jar_path() const {
  std::string id = version_id();
  return root_dir / "versions" / id / (id + ".jar");
}

std::filesystem::path Config::version_json_path() const {
  std::string id = version_id();
  return root_dir / "versions" / id / (id + ".json");
}

}  // namespace mirvane::install
