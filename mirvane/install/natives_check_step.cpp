// Step 7 of the install: whether the native libraries have to be fetched (their folder is empty),
// after removing the staging folders that killed runs of step 14 left beside it.
#include <string>
#include <system_error>

#include "mirvane/install/steps.h"
#include "platform/fs.h"
#include "platform/io_error.h"

namespace mirvane::install {

std::filesystem::path natives_dir(const Config& config) { return config.root_dir / "natives" / config.version; }

namespace {

// Removes every entry beside `dir` whose name begins with the staging prefix (a link is removed,
// not followed). What cannot be removed stays; it is tried again by the next install.
void remove_staging_leftovers(const std::filesystem::path& dir) {
  const std::string prefix = natives_staging_prefix(dir).filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.parent_path(), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

}  // namespace

ostrel::Result<bool, MirvaneError> check_natives_folder(const InstallContext& ctx) {
  const std::filesystem::path dir = natives_dir(ctx.config);
  remove_staging_leftovers(dir);
  if (auto meta = ostrel::file_metadata(dir); !meta || !meta->is_dir) {
    if (auto r = ostrel::create_dir_all(dir); !r) return ostrel::fail(MirvaneError::io(r.error().display()));
  }
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return ostrel::fail(MirvaneError::io(ostrel::io_error_from_code(ec.value()).display()));
  return it == std::filesystem::directory_iterator();
}

}  // namespace mirvane::install
