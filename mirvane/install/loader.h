// Loader: the seam between the install pipeline and a mod loader. One object stands for one
// loader at one loader version; the install lets it merge its profile into the game's version
// profile, and the configuration asks it for its version to name the version id. The loaders
// themselves live in mirvane/loader.
#pragma once

#include <string>

#include "mirvane/core/error.h"
#include "mirvane/metadata/version_meta.h"
#include "platform/result.h"

namespace mirvane::install {

struct Config;
class GameEventEmitter;

using MergeResult = ostrel::Result<metadata::version_json::VersionMeta, MirvaneError>;

class Loader {
 public:
  virtual ~Loader() = default;

  // Folds the loader's libraries, arguments, main class and (installer-based loaders) processors
  // and data into `meta`, the game's vanilla profile, and gives the merged profile. Runs to the
  // end on the calling thread (an install runs on a thread of its own). `config` is the install's
  // configuration with its loader slot empty: the merge reads its root_dir, version,
  // version_name, client and endpoints. `emitter` may be null; loaders that download an
  // installer emit "SingleDownloadProgress" through it. The caller passes every error on
  // unchanged.
  virtual MergeResult merge(const Config& config, metadata::version_json::VersionMeta meta, GameEventEmitter* emitter) const = 0;

  // A new copy of the loader version text (e.g. "21.1.215"). Never fails.
  virtual std::string version() const = 0;
};

}  // namespace mirvane::install
