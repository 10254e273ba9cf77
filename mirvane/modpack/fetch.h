// The content server's manifest, fetched and read.
#pragma once

#include <string>

#include "mirvane/core/endpoints.h"
#include "mirvane/core/error.h"
#include "mirvane/modpack/manifest.h"
#include "platform/result.h"

namespace mirvane::modpack {

// GETs "/manifest.json" from the content server on a new connection, with no headers of its own,
// and reads whatever body arrives as a manifest: the status code is not looked at, so an error
// page fails as JSON. Failure texts: the HTTP client's ("error sending request for url (...)",
// "error decoding response body") or the JSON reader's.
ostrel::Result<Manifest, MirvaneError> fetch_manifest(const Endpoints& endpoints);

}  // namespace mirvane::modpack
