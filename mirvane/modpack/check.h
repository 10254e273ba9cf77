// The modpack update check: whether the installed modpack differs from the content server's.
#pragma once

#include <string>

#include "mirvane/core/endpoints.h"
#include "mirvane/core/error.h"
#include "mirvane/modpack/manifest.h"
#include "platform/result.h"

namespace mirvane::modpack {

// True when an update is needed:
//  - no local copy (nothing at its path): the meta folder is created, the server's manifest is
//    fetched, read and written as the local copy, and the answer is true;
//  - otherwise the server's manifest is fetched first, then the local copy is read; different
//    `version` texts (byte for byte) give true;
//  - equal versions: true when a managed entry of the server's manifest that has a target finds
//    nothing there (a folder counts as present); false otherwise. Contents and sizes are not
//    looked at.
// A failure (fetch, reading either manifest, folder creation, writing) is answered with its text;
// the caller answers every failure alike.
ostrel::Result<bool, MirvaneError> check_manifest_update(const ModpackFolders& folders, const Endpoints& endpoints);

}  // namespace mirvane::modpack
