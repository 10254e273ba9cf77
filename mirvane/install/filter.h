// The SHA-1 filter: which planned files still have to be downloaded, and the copies of asset
// objects into the legacy layouts. Both run on the data-parallel pool.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "mirvane/install/download_job.h"

namespace mirvane::install {

// A task for `job` unless its file is in place: nothing for an empty url; a task when nothing
// exists at its path; otherwise nothing for an empty expected SHA-1, for a file that cannot be
// read (kept as it is) or for a matching SHA-1, and a task for a different one.
std::optional<DownloadTask> plan_file_download(const DownloadJob& job);

// plan_file_download over the whole plan in parallel; the tasks in plan order. Two jobs with
// the same path (asset names sharing a hash) give one task, the first.
std::vector<DownloadTask> filter_downloads(const std::vector<DownloadJob>& plan);

// Copies an asset job's object to its legacy target (legacy_asset_target) unless a file with
// the object's SHA-1 is already there; creates the target's folder. Never fails: every error is
// dropped, and the copy goes through a temporary file.
void copy_legacy_asset(const std::filesystem::path& root, const DownloadJob& job);

// copy_legacy_asset for every job of the plan, in parallel.
void copy_legacy_assets(const std::filesystem::path& root, const std::vector<DownloadJob>& plan);

}  // namespace mirvane::install
