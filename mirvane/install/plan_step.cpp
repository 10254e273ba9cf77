// Step 10 of the install: the download plan.
#include "mirvane/install/plan.h"

#include "platform/fs.h"

namespace mirvane::install {

// "a/b/c.jar" gives "c.jar", text without a slash comes back whole, and a trailing slash gives "".
std::string last_component(std::string_view text) {
  auto slash = text.find_last_of('/');
  return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

// For example, join_error "path escapes its folder: ../x" with what "library y" gives "path
// escapes its folder: ../x (library y)".
MirvaneError path_escape_error(const std::string& join_error, std::string_view what) {
  return MirvaneError::io(join_error + " (" + std::string(what) + ")");
}

PlanResult plan_install(const metadata::asset_index::AssetIndex& index, const metadata::version_json::VersionMeta& meta,
                        const metadata::java_runtime::JavaFileManifest& runtime, const std::filesystem::path& runtime_dir,
                        const Config& config, bool natives_needed, std::vector<metadata::version_json::File>& natives) {
  std::vector<DownloadJob> plan;
  // The reserve is an upper bound: one client job plus at most one job per object, library and
  // runtime file.
  plan.reserve(1 + index.objects.size() + meta.libraries.size() + runtime.files.size());

  const auto& client = meta.downloads.client;
  std::filesystem::path jar = config.client_jar_path();
  bool jar_in_place = false;
  // A missing jar is simply planned. A jar that exists but cannot be read fails the plan, and one
  // with a different SHA-1 is planned again.
  if (ostrel::file_metadata(jar).ok()) {
    auto sha1 = file_sha1(jar);
    if (!sha1) return ostrel::fail(std::move(sha1).error());
    jar_in_place = sha1_matches(*sha1, client.sha1);
  }
  if (!jar_in_place) {
    DownloadJob job;
    job.spec.url = client.url;
    job.spec.dest = jar;
    job.spec.sha1 = expected_sha1(client.sha1);
    job.spec.size = expected_size(client.size);
    job.kind = DownloadKind::library();
    job.name = jar.filename().string();
    plan.push_back(std::move(job));
  }

  // The groups are appended in a fixed order: assets, then libraries, then runtime files. The
  // first collector that fails ends the plan.
  if (auto r = collect_asset_downloads(index, config.root_dir, config.endpoints.assets, plan); !r)
    return ostrel::fail(std::move(r).error());
  if (auto r = collect_library_downloads(meta.libraries, config.root_dir, config.host, natives_needed, natives, plan); !r)
    return ostrel::fail(std::move(r).error());
  if (auto r = collect_java_file_downloads(runtime, runtime_dir, plan); !r) return ostrel::fail(std::move(r).error());
  return plan;
}

}  // namespace mirvane::install
