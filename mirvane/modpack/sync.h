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
  unsigned check_threads = 0;  // existing targets hashed at once; 0: one per processor
};

// In this order:
//  1. fetches and reads the server's manifest (fetch_manifest); a failure ends the update with
//     its text before anything changes;
//  2. reports Preparing, 0 of total (total: the managed entries);
//  3. removes untracked files from the managed folders (clean_managed_folders);
//  4. looks at every managed entry's target as verify_modpack does (check_targets, all cores):
//     an intact file (its CRC-32 text equals the entry's hash; a link counts by the file it names)
//     is kept and counted as finished; a missing, changed or unreadable file, a pipe or a device
//     is fetched again and replaced (a link itself, not what it names), and so is an empty folder
//     (the clean-up has removed the untracked files in it) once it is removed. An entry that
//     cannot be installed is logged as
//     "[ERROR] Failed to download {path}: {cause}" and counted as finished, with the cause
//       "path escapes the instance folder"                         no target;
//       "hash is not eight lower-case hexadecimal digits: {hash}"  a hash no file can match (no
//                                                                  request);
//       the system's read text, "Is a directory (os error 21)"      a folder that still holds
//                                                                  something (it stays; no
//                                                                  request);
//       the download engine's text (net/download.h), e.g.         every attempt failed
//       "Download failed with status code: 404 Not Found" or
//       "File too large (os error 27)";
//  5. fetches the files of step 4, at most `engine.max_in_flight` at a time; each streams to a
//     temporary file beside its target and is renamed into place only when its size and CRC-32
//     match the entry, so a failed file leaves the target as it was. Every tenth finished entry
//     and the last report Files, n of total;
//  6. reports Done, total of total;
//  7. writes the manifest (serialize_manifest) to the local copy, also when files failed (a
//     missing file then shows the update as pending again); the meta folder is not created;
//  8. fails (IO) when any entry could not be installed, naming the first three in manifest order
//     and the first one's cause:
//       "{n} of {total} files could not be downloaded: {path} ({cause}), {path}, {path} and {m} more"
//     e.g. "1 of 10 files could not be downloaded: mods/x.jar (Download failed with status code:
//     404 Not Found)"; otherwise a failed write of step 7 ends the update with its system text.
// After a success every managed entry that has a target is intact, so verify_modpack answers
// true. Nothing stops the update during steps 3 to 6.
ostrel::Result<void, MirvaneError> sync_modpack(const ModpackFolders& folders, const Endpoints& endpoints,
                                               const SyncEvents& events, const SyncOptions& options = {});

}  // namespace mirvane::modpack
