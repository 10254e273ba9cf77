// Builds one download job per entry of a document on the data-parallel pool (the checked join
// of each path touches the disk), keeping the document's order and its first failure.
#pragma once

#include <tbb/parallel_for.h>

#include <optional>
#include <vector>

#include "mirvane/install/download_job.h"
#include "mirvane/install/plan.h"

namespace mirvane::install::detail {

// `make(entry)` gives Result<std::optional<DownloadJob>, MirvaneError> for one entry pointer;
// the jobs are appended to `out` in entry order, or the failure of the first failing entry is
// returned.
template <class Entry, class Make>
StepResult build_jobs(const std::vector<const Entry*>& entries, std::vector<DownloadJob>& out, Make make) {
  std::vector<std::optional<DownloadJob>> jobs(entries.size());
  std::vector<std::optional<MirvaneError>> errors(entries.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, entries.size(), 64),
                    [&](const tbb::blocked_range<std::size_t>& r) {
                      for (std::size_t i = r.begin(); i != r.end(); ++i) {
                        auto job = make(*entries[i]);
                        if (job) {
                          jobs[i] = std::move(*job);
                        } else {
                          errors[i] = std::move(job).error();
                        }
                      }
                    });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (errors[i]) return ostrel::fail(std::move(*errors[i]));
    if (jobs[i]) out.push_back(std::move(*jobs[i]));
  }
  return {};
}

}  // namespace mirvane::install::detail
