// The SHA-1 filter: which planned files still have to be downloaded, and the copies of asset
// objects into the legacy layouts. Both run on the data-parallel pool.
#pragma once

#include <filesystem>
#include <vector>

#include "mirvane/install/download_job.h"

namespace mirvane::install {

// Whether `job` still has to be downloaded: never without an address; always when nothing
// exists at its destination; otherwise only when it has an expected SHA-1 and the file's differs
// (a file that cannot be read is kept as it is).
bool needs_download(const DownloadJob& job);

// The jobs of the plan that need_download (tested in parallel), in plan order. Two jobs with the
// same destination (asset names sharing a hash) give the first only.
std::vector<DownloadJob> files_to_download(const std::vector<DownloadJob>& plan);

// Copies an asset job's object to its legacy target (legacy_asset_target) unless a file with
// the object's SHA-1 is already there; creates the target's folder. Never fails: every error is
// dropped, and the copy goes through a temporary file (what killed copies left is for
// copy_legacy_assets to remove).
void copy_legacy_asset(const std::filesystem::path& root, const DownloadJob& job);

// copy_legacy_asset for every job of the plan, in parallel, after the temporaries of killed
// copies whose owner no longer runs are removed below the legacy folders the plan copies to
// (platform/temp_names.h).
void copy_legacy_assets(const std::filesystem::path& root, const std::vector<DownloadJob>& plan);

}  // namespace mirvane::install
