// The Java runtime's files of the download plan.
#include "mirvane/install/parallel_jobs.h"
#include "mirvane/install/plan.h"
#include "platform/checked_join.h"

namespace mirvane::install {

// Every key is checked as a path, including directories and links that have no download.
// finish_java_runtime later joins the same keys.
StepResult collect_java_file_downloads(const metadata::java_runtime::JavaFileManifest& manifest,
                                       const std::filesystem::path& runtime_dir, std::vector<DownloadJob>& out) {
  using Entry = std::pair<const std::string, metadata::java_runtime::File>;
  std::vector<const Entry*> entries;
  entries.reserve(manifest.files.size());
  for (const auto& e : manifest.files) entries.push_back(&e);

  return detail::build_jobs(entries, out, [&](const Entry& e) -> ostrel::Result<std::optional<DownloadJob>, MirvaneError> {
    const auto& [key, entry] = e;
    auto path = ostrel::checked_join(runtime_dir, key);
    if (!path) return ostrel::fail(path_escape_error(path.error(), "Java runtime file"));
    // A link's target is judged from the link's own joined path, not from runtime_dir.
    if (entry.target && !ostrel::link_target_inside(runtime_dir, *path, *entry.target)) {
      // path_escape_error appends " (Java runtime link {key})", giving the message the header
      // promises.
      return ostrel::fail(path_escape_error("path escapes its folder: " + *entry.target, "Java runtime link " + key));
    }
    // An entry without downloads yields an empty optional, which build_jobs drops without failing.
    if (!entry.downloads) return std::optional<DownloadJob>{};
    const auto& raw = entry.downloads->raw;
    DownloadJob job;
    job.spec.url = raw.url;
    job.spec.dest = std::move(*path);
    job.spec.sha1 = expected_sha1(raw.sha1);
    job.spec.size = expected_size(raw.size);
    job.kind = DownloadKind::java();
    job.name = key;
    return std::optional<DownloadJob>(std::move(job));
  });
}

}  // namespace mirvane::install
