// Step 7 of the install: whether the native libraries have to be fetched (their folder is empty).
#include <system_error>

#include "mirvane/install/steps.h"
#include "platform/fs.h"
#include "platform/io_error.h"

namespace mirvane::install {

std::filesystem::path natives_dir(const Config& config) { return config.root_dir / "natives" / config.version; }

ostrel::Result<bool, MirvaneError> check_natives_folder(const InstallContext& ctx) {
  const std::filesystem::path dir = natives_dir(ctx.config);
  if (auto meta = ostrel::file_metadata(dir); !meta || !meta->is_dir) {
    if (auto r = ostrel::create_dir_all(dir); !r) return ostrel::fail(MirvaneError::io(r.error().display()));
  }
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return ostrel::fail(MirvaneError::io(ostrel::io_error_from_code(ec.value()).display()));
  return it == std::filesystem::directory_iterator();
}

}  // namespace mirvane::install
