// What killed runs left in the folders the install writes: their temporaries, recognised and
// judged by the one rule of platform/temp_names.h (a running owner's stay).
#include "mirvane/install/steps.h"
#include "platform/temp_names.h"

namespace mirvane::install {

namespace fs = std::filesystem;

void remove_leftovers_before_downloads(const Config& config, const fs::path& runtime_folder) {
  const fs::path folders[] = {config.version_dir(), config.root_dir / "assets" / "indexes",
                              config.root_dir / "assets" / "objects", config.root_dir / "libraries", runtime_folder};
  for (const fs::path& folder : folders) ostrel::remove_leftover_temporaries(folder, ostrel::Depth::Below);
}

}  // namespace mirvane::install
