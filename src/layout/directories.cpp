#include "src/layout/directories.h"

#include <mutex>

#include "platform/fs.h"
#include "platform/known_folder.h"
#include "platform/utf8.h"
#include "src/layout/pointer_file.h"

namespace ostrel::layout {

namespace fs = std::filesystem;

namespace {

// Guards every read and write of the pointer file in this process, so that a write, and the
// test-then-write of `ensure`, never interleave with another command's access.
std::mutex& pointer_file_mutex() {
  static std::mutex m;
  return m;
}

Result<void, IoError> write_pointer_file(const fs::path& file, const fs::path& root) {
  SettingsConfig config;
  config.path = root.native();
  return write_file_atomic(file, serialize_settings_config_pretty(config));
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_blank(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (!is_white_space(next_code_point(text, i))) return false;
  }
  return true;
}

std::optional<std::string> root_from_pointer_text(std::string_view text) {
  auto config = deserialize_settings_config(text);
  if (!config || !config->path || is_blank(*config->path)) return std::nullopt;
  return *config->path;
}

OstrelDirectories OstrelDirectories::with_root(fs::path launcher_dir, fs::path root) {
  OstrelDirectories d;
  d.launcher_dir = std::move(launcher_dir);
  d.root = std::move(root);
  d.meta = join_path(d.root, "meta");
  d.libraries = join_path(d.meta, "libraries");
  d.assets = join_path(d.meta, "assets");
  d.versions = join_path(d.meta, "versions");
  d.java_versions = join_path(d.meta, "java_versions");
  d.caches = join_path(d.root, "caches");
  d.icons = join_path(d.caches, "icons");
  d.screenshots = join_path(d.caches, "screenshots");
  d.instances = join_path(d.root, "instances");
  d.instance = join_path(d.instances, "OstrelInstance");
  return d;
}

fs::path OstrelDirectories::settings_file() const { return join_path(launcher_dir, "settings.json"); }

Result<OstrelDirectories, std::string> OstrelDirectories::make() {
  auto app_data = roaming_app_data_dir();
  if (!app_data) {
    return fail(std::string("Could not determine the user's application data folder (neither XDG_DATA_HOME nor HOME is set)"));
  }
  fs::path launcher_dir = join_path(*app_data, "OstrelLauncher");
  fs::path root = launcher_dir;
  {
    std::lock_guard lock(pointer_file_mutex());
    if (auto text = read_text_file(join_path(launcher_dir, "settings.json"))) {
      if (auto stored = root_from_pointer_text(*text)) root = fs::path(*stored);
    }
  }
  return with_root(std::move(launcher_dir), std::move(root));
}

Result<void, IoError> OstrelDirectories::ensure() const {
  if (auto r = create_dir_all(launcher_dir); !r) return r;
  {
    std::lock_guard lock(pointer_file_mutex());
    // A root that is not valid Unicode cannot be stored as text: a lossy copy would name another
    // folder. It can only be the default root here, which a missing pointer file means anyway.
    if (!file_metadata(settings_file()) && is_valid_utf8(root.native())) {
      if (auto r = write_pointer_file(settings_file(), root); !r) return r;
    }
  }
  const fs::path folders[] = {meta,
                              libraries,
                              assets,
                              versions,
                              java_versions,
                              caches,
                              icons,
                              screenshots,
                              join_path(instance, "mods"),
                              join_path(instance, "config"),
                              join_path(instance, "saves")};
  for (const fs::path& folder : folders) {
    if (auto r = create_dir_all(folder); !r) return r;
  }
  return {};
}

Result<void, IoError> OstrelDirectories::set_root_dir(fs::path new_root) {
  // A root the pointer file cannot hold faithfully would be read back as another folder (a
  // lossy copy) or as the default (a blank one): refuse both before anything changes.
  if (!is_valid_utf8(new_root.native())) return fail(IoError{0, "path contains invalid UTF-8 characters"});
  if (is_blank(new_root.native())) return fail(IoError{0, "Root directory path is empty"});
  *this = with_root(launcher_dir, std::move(new_root));
  if (auto r = ensure(); !r) return r;
  std::lock_guard lock(pointer_file_mutex());
  return write_pointer_file(settings_file(), root);
}

}  // namespace ostrel::layout
