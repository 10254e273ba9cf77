// The Java runtime of an install: which build's file manifest to fetch for the host and the
// component, and what the runtime needs besides its downloaded files (folders, execute bits,
// links that stay inside the runtime's folder).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "mirvane/metadata/java_runtime.h"
#include "platform/host_platform.h"
#include "platform/result.h"

namespace mirvane::install {

// The address of the file manifest of the first build of `component` under the host's runtime
// key. Failures, as the player reads them:
//   key missing                      NotFound "Java map by operating system" -> "Java map by operating system not found"
//   component missing (or map empty) UnknownVersion "Java"                  -> "Unknown Java version"
//   no build listed                  NotFound "Java gamecore"               -> "Java gamecore not found"
ostrel::Result<std::string, MirvaneError> java_runtime_manifest_url(const metadata::java_runtime::JavaRuntimeIndex& index,
                                                                    const ostrel::HostPlatform& host,
                                                                    std::string_view component);

// After the downloads: creates the manifest's "directory" entries, and (not on Windows) gives
// every present "file" entry marked executable its execute bits and makes every "link" entry, in
// key order, a symbolic link to its target, replacing a file or another link in its place. A
// path that leaves `runtime_dir` fails with IO "path escapes its folder: ..."; so does a link
// whose target leaves the real folder the link lands in (the target is not made then), and a
// link that, made, resolves outside the runtime through other links or not at all (it is
// removed again): "path escapes its folder: {target} (Java runtime link {key})". A folder or
// link that cannot be made, or a mode that cannot be set, fails with IO.
ostrel::Result<void, MirvaneError> finish_java_runtime(const metadata::java_runtime::JavaFileManifest& manifest,
                                                       const std::filesystem::path& runtime_dir);

}  // namespace mirvane::install
