// The steps of install_game, one function per step (each in a file of its own), over the
// install's context. install_game runs them in this order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "mirvane/install/download_job.h"
#include "mirvane/install/install_game.h"
#include "mirvane/metadata/asset_index.h"
#include "mirvane/metadata/java_runtime.h"
#include "mirvane/metadata/version_manifest.h"
#include "mirvane/metadata/version_meta.h"

namespace mirvane::install {

// The fixed paths of the two documents every install fetches, below their services' bases.
inline constexpr const char* kVersionManifestPath = "/mc/game/version_manifest_v2.json";
inline constexpr const char* kJavaRuntimeListPath =
    "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";

// Step 1: the version manifest, fetched on every install. Http on failure; Timeout when no byte
// came for the download run's idle limit (as for every metadata document).
ostrel::Result<metadata::version_manifest::VersionManifest, MirvaneError> fetch_version_manifest(const InstallContext& ctx);

// Steps 2 to 5: the stored profile when it reads from Config::version_json_path; otherwise
// (nothing there, or a copy that does not read) the manifest's entry for Config.version
// (UnknownVersion "Vanilla" when none), fetched, merged by the loader when one is configured
// (its error unchanged), and written. When a stored copy did not read and fetching it again
// fails too, the error names the file (refetch_error).
ostrel::Result<metadata::version_json::VersionMeta, MirvaneError> obtain_version_profile(
    const InstallContext& ctx, const metadata::version_manifest::VersionManifest& manifest);

// Step 6: the asset index root/"assets"/"indexes"/(id + ".json"): read when it reads from
// there; otherwise (nothing there, or a copy that does not read) fetched from the profile's
// address, checked against the profile's size and SHA-1 when it gives them (Download "size
// mismatch for {url}: expected {n} bytes, got {m}" / "SHA-1 mismatch for {url}: expected {hex},
// got {hex}", nothing stored then) and written. The id goes through the checked join; a failed
// fetch after a stored copy that did not read names the file (refetch_error).
ostrel::Result<metadata::asset_index::AssetIndex, MirvaneError> obtain_asset_index(const InstallContext& ctx,
                                                                        const metadata::version_json::VersionMeta& profile);

// Step 7: root/"natives"/Config.version, created when it is not a folder; natives are needed
// when it is empty. What killed runs of step 14 left in root/"natives" (staging folders whose
// owner no longer runs, and the staging folders of older launchers, which name no owner) is
// removed first; a running launcher's staging folder stays. IO when it cannot be created or
// listed.
std::filesystem::path natives_dir(const Config& config);
ostrel::Result<bool, MirvaneError> check_natives_folder(const InstallContext& ctx);

// Steps 8 and 9: the profile's Java component ("" without "javaVersion"), its folder under
// Config::runtimes_dir (checked join), the runtime listing (fetched on every install) and the
// file manifest of the host's build.
struct JavaRuntimeFiles {
  std::string component;
  std::filesystem::path folder;
  metadata::java_runtime::JavaFileManifest manifest;
};
ostrel::Result<JavaRuntimeFiles, MirvaneError> fetch_java_runtime(const InstallContext& ctx,
                                                                  const metadata::version_json::VersionMeta& profile);

// Before step 12: removes what killed runs left below the folders that the install's downloads
// and documents go to (the version folder, the asset indexes and objects, the libraries, the
// runtime folder): every temporary whose owner no longer runs (platform/temp_names.h). A running
// launcher's temporaries stay; nothing else is touched; failures are ignored.
void remove_leftovers_before_downloads(const Config& config, const std::filesystem::path& runtime_folder);

// Step 12: every job through the download engine (at most options.downloads.max_in_flight at
// once, retries, checks), "MultipleDownloadProgress" for each finished file and
// "SingleDownloadProgress" for each piece. The first failure in job order ends the run and is
// the result.
StepResult download_files(const InstallContext& ctx, std::vector<DownloadJob> jobs);

}  // namespace mirvane::install
