// Step 7 of the install: whether the native libraries have to be fetched (their folder is empty),
// after removing the staging folders that killed runs of step 14 left beside it.
#include <string>
#include <system_error>

#include "mirvane/install/steps.h"
#include "platform/fs.h"
#include "platform/io_error.h"
#include "platform/temp_names.h"

namespace mirvane::install {

namespace fs = std::filesystem;

fs::path natives_dir(const Config& config) { return config.root_dir / "natives" / config.version; }

namespace {

// Older launchers named their staging folder "{version}.part-" and six letters or digits
// (mkdtemp's), which names no owner; only such a launcher can still be filling one.
bool is_old_staging_name(const std::string& name, const std::string& version) {
  const std::string prefix = version + ".part-";
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Removes the staging folders beside `dir` whose owner no longer runs, and those of older
// launchers. What cannot be removed stays; it is tried again by the next install.
void remove_staging_leftovers(const fs::path& dir) {
  ostrel::remove_leftover_temporaries(dir.parent_path(), ostrel::Depth::Here);
  const std::string version = dir.filename().string();
  std::error_code ec;
  fs::directory_iterator it(dir.parent_path(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!is_old_staging_name(it->path().filename().string(), version)) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace

ostrel::Result<bool, MirvaneError> check_natives_folder(const InstallContext& ctx) {
  const fs::path dir = natives_dir(ctx.config);
  remove_staging_leftovers(dir);
  if (auto meta = ostrel::file_metadata(dir); !meta || !meta->is_dir) {
    if (auto r = ostrel::create_dir_all(dir); !r) return ostrel::fail(MirvaneError::io(r.error().display()));
  }
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return ostrel::fail(MirvaneError::io(ostrel::io_error_from_code(ec.value()).display()));
  return it == fs::directory_iterator();
}

}  // namespace mirvane::install
