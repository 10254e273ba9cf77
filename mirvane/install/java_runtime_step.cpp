// Steps 8 and 9 of the install: the Java component, its folder, the runtime listing and the
// file manifest of the host's build.
#include "mirvane/install/fetch.h"
#include "mirvane/install/java_runtime.h"
#include "mirvane/install/plan.h"
#include "mirvane/install/steps.h"
#include "platform/checked_join.h"

namespace mirvane::install {

// Fetches the runtime listing from the launcher metadata endpoint, picks the host's build of the
// profile's component through java_runtime_manifest_url, then fetches that build's file manifest.
// The first failing fetch or lookup is passed on unchanged.
ostrel::Result<JavaRuntimeFiles, MirvaneError> fetch_java_runtime(const InstallContext& ctx,
                                                                  const metadata::version_json::VersionMeta& profile) {
  const Config& config = ctx.config;
  JavaRuntimeFiles out;
  // A profile without java_version gives an empty component, and the folder is then runtimes_dir
  // itself.
  out.component = profile.java_version ? profile.java_version->component : std::string();
  if (out.component.empty()) {
    out.folder = config.runtimes_dir();
  } else {
    // The component text comes from the downloaded profile, so it is joined with checked_join. A
    // name that leaves runtimes_dir fails with IO "... (Java component)".
    auto folder = ostrel::checked_join(config.runtimes_dir(), out.component);
    if (!folder) return ostrel::fail(path_escape_error(folder.error(), "Java component"));
    out.folder = std::move(*folder);
  }

  auto listing = fetch_json(config.endpoints.launcher_meta + kJavaRuntimeListPath, config.client,
                            &metadata::java_runtime::parse_java_runtime_index, ctx.options.downloads.idle_timeout);
  if (!listing) return ostrel::fail(std::move(listing).error());
  auto url = java_runtime_manifest_url(*listing, config.host, out.component);
  if (!url) return ostrel::fail(std::move(url).error());
  auto manifest =
      fetch_json(*url, config.client, &metadata::java_runtime::parse_java_file_manifest, ctx.options.downloads.idle_timeout);
  if (!manifest) return ostrel::fail(std::move(manifest).error());
  out.manifest = std::move(*manifest);
  return out;
}

}  // namespace mirvane::install
