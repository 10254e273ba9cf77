// The libraries of the download plan, and the native jars an empty natives folder asks for.
#include "mirvane/install/plan.h"

#include "platform/checked_join.h"

namespace mirvane::install {

namespace {

// The job's name is the last part of the address, e.g. ".../lib-1.0.jar" gives "lib-1.0.jar".
DownloadJob library_job(const metadata::version_json::File& file, std::filesystem::path path) {
  DownloadJob job;
  job.spec.url = file.url;
  job.spec.dest = std::move(path);
  job.spec.sha1 = expected_sha1(file.sha1);
  job.spec.size = expected_size(file.size);
  job.kind = DownloadKind::library();
  job.name = last_component(file.url);
  return job;
}

}  // namespace

// Runs sequentially, unlike the asset and runtime collectors. On the first escaping path, the jobs
// already appended stay in `out` and `natives`.
StepResult collect_library_downloads(std::span<const metadata::version_json::Library> libraries,
                                     const std::filesystem::path& root, const ostrel::HostPlatform& host,
                                     bool natives_needed, std::vector<metadata::version_json::File>& natives,
                                     std::vector<DownloadJob>& out) {
  const std::filesystem::path base = root / "libraries";
  for (const auto& lib : libraries) {
    if (!metadata::version_json::evaluate_optional_rules(lib.rules, host)) continue;
    if (!lib.downloads) continue;
    const auto& downloads = *lib.downloads;

    const metadata::version_json::File* native = nullptr;
    // The classifier is looked up only when natives are needed. A native entry without a path
    // falls through to the artifact.
    if (natives_needed && downloads.classifiers) native = downloads.classifiers->find(host.native_classifier);
    if (native && native->path) {
      auto target = ostrel::checked_join(base, *native->path);
      if (!target) return ostrel::fail(path_escape_error(target.error(), "native library " + lib.name));
      // `natives` gets a copy whose path is the absolute target, which step 14 downloads and
      // unpacks from. The job keeps the entry's address, SHA-1 and size.
      metadata::version_json::File listed = *native;
      listed.path = target->string();
      natives.push_back(std::move(listed));
      out.push_back(library_job(*native, std::move(*target)));
      // A library planned as a native jar does not also get its artifact planned.
      continue;
    }
    if (downloads.artifact && downloads.artifact->path) {
      auto target = ostrel::checked_join(base, *downloads.artifact->path);
      if (!target) return ostrel::fail(path_escape_error(target.error(), "library " + lib.name));
      out.push_back(library_job(*downloads.artifact, std::move(*target)));
    }
  }
  return {};
}

}  // namespace mirvane::install
