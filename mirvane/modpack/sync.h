// The modpack update: brings the instance's managed folders in line with the content server's
// manifest and stores that manifest as the local copy.
#pragma once

#include <cstdint>
#include <string>

#include "mirvane/core/endpoints.h"
#include "mirvane/core/error.h"
#include "mirvane/modpack/manifest.h"
#include "mirvane/modpack/progress.h"
#include "mirvane/net/download.h"
#include "platform/result.h"

namespace mirvane::modpack {

inline constexpr std::uint64_t MODPACK_PROGRESS_STEP = 10;

struct SyncOptions {
  // 50 in flight, 3 attempts 500 ms apart, 10 s without data fails an attempt.
  net::EngineOptions engine = net::EngineOptions::modpack_sync();
};

// In this order:
//  1. fetches and reads the server's manifest (fetch_manifest); a failure ends the update with
//     its text before anything changes;
//  2. reports Preparing, 0 of total (total: the managed entries);
//  3. removes untracked files from the managed folders (clean_managed_folders);
//  4. fetches every managed entry whose target does not exist yet, at most
//     `engine.max_in_flight` at a time; each file streams to a temporary file beside its target
//     and is renamed into place only when its size and CRC-32 match the entry. An entry that
//     has no target, whose hash is no checksum text, or that fails every attempt is logged as
//     "[ERROR] Failed to download {path}" and counted as finished; an existing target is used
//     unchanged. Every tenth finished entry and the last report Files, n of total;
//  5. reports Done, total of total;
//  6. writes the manifest (serialize_manifest) to the local copy, also when downloads failed;
//     the meta folder is not created, and a write failure ends the update with its system text.
// Nothing fails the update during steps 3 to 5.
ostrel::Result<void, MirvaneError> sync_modpack(const ModpackFolders& folders, const Endpoints& endpoints,
                                               const SyncEvents& events, const SyncOptions& options = {});

}  // namespace mirvane::modpack
