// Step 11 of the install: keep only the planned files that are missing or differ.
#include <tbb/parallel_for.h>

#include <string>
#include <unordered_set>

#include "mirvane/install/filter.h"
#include "platform/fs.h"

namespace mirvane::install {

// Ordered cheapest first: the address, then existence, and hashing only when an expected SHA-1
// exists. A file whose SHA-1 cannot be read counts as in place.
bool needs_download(const DownloadJob& job) {
  if (job.spec.url.empty()) return false;
  if (!ostrel::file_metadata(job.spec.dest).ok()) return true;
  if (!job.spec.sha1) return false;
  auto sha1 = file_sha1(job.spec.dest);
  return sha1 && !sha1_matches(*sha1, *job.spec.sha1);
}

std::vector<DownloadJob> files_to_download(const std::vector<DownloadJob>& plan) {
  // A vector of char rather than vector<bool>, so parallel writes to different indices never share
  // a byte.
  std::vector<char> needed(plan.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, plan.size()), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) needed[i] = needs_download(plan[i]);
  });
  std::vector<DownloadJob> kept;
  std::unordered_set<std::string> dests;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    // Deduplication runs serially after the parallel pass, so the first needed job in plan order
    // wins. A job that is not needed never claims its destination.
    if (!needed[i] || !dests.insert(plan[i].spec.dest.native()).second) continue;
    kept.push_back(plan[i]);
  }
  return kept;
}

}  // namespace mirvane::install
