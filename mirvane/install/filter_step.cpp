// Step 11 of the install: keep only the planned files that are missing or differ.
#include <tbb/parallel_for.h>

#include <string>
#include <unordered_set>

#include "mirvane/install/filter.h"
#include "platform/fs.h"

namespace mirvane::install {

std::optional<DownloadTask> plan_file_download(const DownloadJob& job) {
  if (job.url.empty()) return std::nullopt;
  if (ostrel::file_metadata(job.path).ok()) {
    if (job.sha1.empty()) return std::nullopt;
    auto sha1 = file_sha1(job.path);
    if (!sha1) return std::nullopt;
    if (sha1_matches(*sha1, job.sha1)) return std::nullopt;
  }
  return DownloadTask{job.url, job.path, job.kind, job.sha1, job.size};
}

std::vector<DownloadTask> filter_downloads(const std::vector<DownloadJob>& plan) {
  std::vector<std::optional<DownloadTask>> kept(plan.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, plan.size()), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) kept[i] = plan_file_download(plan[i]);
  });
  std::vector<DownloadTask> tasks;
  std::unordered_set<std::string> paths;
  for (auto& t : kept) {
    if (!t) continue;
    if (!paths.insert(t->path.native()).second) continue;
    tasks.push_back(std::move(*t));
  }
  return tasks;
}

}  // namespace mirvane::install
