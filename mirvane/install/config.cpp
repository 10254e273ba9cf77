/*
 * Derives the install's folders and the version id from the configuration fields.
 */
#include "mirvane/install/config.h"

namespace mirvane::install {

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
  // Computed once so the folder and the file name use the same id; with version 1.21.1 and loader
  // version 2, the id is 1.21.1-2.
  std::string id = version_id();
  return root_dir / "versions" / id / (id + ".jar");
}

std::filesystem::path Config::version_json_path() const {
  std::string id = version_id();
  return root_dir / "versions" / id / (id + ".json");
}

}  // namespace mirvane::install
