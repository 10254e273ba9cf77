// Step 14 of the install: the native archives the plan listed, each fetched again and unpacked
// into the natives folder.
#include "mirvane/archive/natives.h"
#include "mirvane/install/steps.h"
#include "mirvane/net/download.h"
#include "platform/fs.h"
#include "platform/utf8.h"

namespace mirvane::install {

namespace fs = std::filesystem;

StepResult fetch_and_extract_natives(const InstallContext& ctx, const fs::path& natives_dir,
                                     const std::vector<version_json::File>& archives) {
  if (auto made = ostrel::create_dir_all(natives_dir); !made)
    return ostrel::fail(MirvaneError::io(made.error().display()));

  net::EngineOptions options = ctx.options.downloads;
  options.attempts = 1;
  if (ctx.config.client) options.client = ctx.config.client;
  net::DownloadCallbacks callbacks;
  GameEventEmitter* emitter = ctx.emitter;
  if (emitter && emitter->has_listeners(EmitterEvent::SingleDownloadProgress)) {
    callbacks.on_chunk = [emitter](const net::ChunkProgress& c) {
      emitter->emit(SingleDownloadProgress{ostrel::utf8_lossy(c.spec.dest.native()), c.received, c.content_length});
    };
  }

  for (const version_json::File& file : archives) {
    if (!file.path) continue;
    net::DownloadSpec spec;
    spec.url = file.url;
    spec.dest = *file.path;
    if (!file.sha1.empty()) spec.sha1 = file.sha1;
    if (file.size > 0) spec.size = static_cast<std::uint64_t>(file.size);
    if (auto fetched = net::download_file(std::move(spec), options, callbacks); !fetched) return fetched;
    if (auto unpacked = archive::extract_natives(*file.path, natives_dir); !unpacked) return unpacked;
  }
  return {};
}

}  // namespace mirvane::install
