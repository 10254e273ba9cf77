// The libraries of the download plan, and the native jars an empty natives folder asks for.
#include "mirvane/install/plan.h"

#include "platform/checked_join.h"

namespace mirvane::install {

namespace {

std::optional<std::uint64_t> usable_size(std::int64_t size) {
  // Loader-made records give 0 for a size they do not know.
  if (size > 0) return static_cast<std::uint64_t>(size);
  return std::nullopt;
}

DownloadJob library_job(const version_json::File& file, std::filesystem::path path) {
  DownloadJob job;
  job.name = last_component(file.url);
  job.sha1 = file.sha1;
  job.url = file.url;
  job.path = std::move(path);
  job.kind = DownloadKind::library();
  job.size = usable_size(file.size);
  return job;
}

}  // namespace

StepResult collect_library_downloads(std::span<const version_json::Library> libraries,
                                     const std::filesystem::path& root, const ostrel::HostPlatform& host,
                                     bool natives_needed, std::vector<version_json::File>& natives,
                                     std::vector<DownloadJob>& out) {
  const std::filesystem::path base = root / "libraries";
  for (const auto& lib : libraries) {
    if (!version_json::evaluate_optional_rules(lib.rules, host)) continue;
    if (!lib.downloads) continue;
    const auto& downloads = *lib.downloads;

    const version_json::File* native = nullptr;
    if (natives_needed && downloads.classifiers) native = downloads.classifiers->find(host.native_classifier);
    if (native && native->path) {
      auto target = ostrel::checked_join(base, *native->path);
      if (!target) return ostrel::fail(path_escape_error(target.error(), "native library " + lib.name));
      version_json::File listed = *native;
      listed.path = target->string();
      natives.push_back(std::move(listed));
      out.push_back(library_job(*native, std::move(*target)));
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
