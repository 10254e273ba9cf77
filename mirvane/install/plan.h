// The download plan: which files one install needs from the game's file hosts and where each
// goes (the client jar, every asset object, the libraries admitted on the host, the Java
// runtime's files). Nothing here uses the network. Every path built from the documents goes
// through the checked join; a path that leaves its folder fails the plan with IO
// "path escapes its folder: {path} ({what it was})".
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/core/error.h"
#include "mirvane/install/config.h"
#include "mirvane/install/download_job.h"
#include "mirvane/metadata/asset_index.h"
#include "mirvane/metadata/java_runtime.h"
#include "mirvane/metadata/version_meta.h"
#include "platform/host_platform.h"
#include "platform/result.h"

namespace mirvane::install {

using PlanResult = ostrel::Result<std::vector<DownloadJob>, MirvaneError>;
using StepResult = ostrel::Result<void, MirvaneError>;

// The plan: the client job (left out when the jar is in place with the profile's SHA-1), then
// the asset jobs, the library jobs and the runtime jobs, each group in its collector's order.
// `runtime_dir` is the runtime component's folder. When `natives_needed`, each admitted
// library's native jar for the host (its classifier named by config.host) is planned instead of
// its artifact and appended to `natives` with its absolute target path. Fails with IO when the
// client jar exists but cannot be read, or on a path escape.
PlanResult plan_install(const metadata::asset_index::AssetIndex& index, const metadata::version_json::VersionMeta& meta,
                        const metadata::java_runtime::JavaFileManifest& runtime, const std::filesystem::path& runtime_dir,
                        const Config& config, bool natives_needed, std::vector<metadata::version_json::File>& natives);

// One job per asset object, in the index's own order: address {assets_base}/{h[0..2]}/{h},
// path root/"assets"/"objects"/h[0..2]/h, name the object's name, kind Asset with the index's
// flags. When the index asks for legacy copies, each name is checked as a path too.
StepResult collect_asset_downloads(const metadata::asset_index::AssetIndex& index, const std::filesystem::path& root,
                                   std::string_view assets_base, std::vector<DownloadJob>& out);

// The library jobs of `libraries`, in order: those whose rules admit `host` and that have
// downloads; the native jar (natives needed) or else the artifact with a path, below
// root/"libraries".
StepResult collect_library_downloads(std::span<const metadata::version_json::Library> libraries,
                                     const std::filesystem::path& root, const ostrel::HostPlatform& host,
                                     bool natives_needed, std::vector<metadata::version_json::File>& natives,
                                     std::vector<DownloadJob>& out);

// One job per runtime entry with downloads (its "raw" form), below `runtime_dir`. Every entry's
// path is checked, and every link's target must stay inside `runtime_dir`.
StepResult collect_java_file_downloads(const metadata::java_runtime::JavaFileManifest& manifest,
                                       const std::filesystem::path& runtime_dir, std::vector<DownloadJob>& out);

// Where copy_legacy_asset puts an asset job: root/"assets"/"virtual"/"legacy"/name when its
// index is virtual, else root/"resources"/name when it maps to resources, else nothing.
ostrel::Result<std::optional<std::filesystem::path>, MirvaneError> legacy_asset_target(
    const std::filesystem::path& root, const DownloadJob& job);

// The last '/'-separated part of an address or path ("" for an empty text).
std::string last_component(std::string_view text);

// "path escapes its folder: {relative} ({what})", as IO.
MirvaneError path_escape_error(const std::string& join_error, std::string_view what);

}  // namespace mirvane::install
