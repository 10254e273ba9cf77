// Verification of the installed modpack against the local copy of its manifest.
#pragma once

#include <string>

#include "mirvane/core/error.h"
#include "mirvane/modpack/manifest.h"
#include "platform/result.h"

namespace mirvane::modpack {

struct VerifyOptions {
  unsigned threads = 0;  // files hashed at once; 0: one per processor
};

// True when every managed entry of the local copy that has a target exists there and its
// checksum text equals the entry's hash byte for byte (sizes are not looked at). False when the
// local copy is missing, a target is missing or a checksum differs. Answered as in a walk of the
// list in order: the first entry that is missing, differs or cannot be read decides, so a read
// failure (e.g. a folder at a target) is the answer, with the system's text, only when no
// earlier entry gave false; something at a target that is neither file nor folder (a pipe, a
// device) is not read and is answered as "not a regular file". A local copy that cannot be read
// or parsed is answered with the reader's text. The files are hashed on several threads at once
// (check_targets, the same check the update makes before it fetches).
ostrel::Result<bool, MirvaneError> verify_modpack(const ModpackFolders& folders, const VerifyOptions& options = {});

}  // namespace mirvane::modpack
