// The install, step by step.
#include "mirvane/install/install_game.h"

#include "mirvane/install/fetch.h"
#include "mirvane/install/filter.h"
#include "mirvane/install/java_runtime.h"
#include "mirvane/install/plan.h"
#include "mirvane/install/steps.h"
#include "platform/fs.h"

namespace mirvane::install {

StepResult install_game(const Config& config, GameEventEmitter* emitter, const InstallOptions& options) {
  const InstallContext ctx{config, emitter, options};

  // 1. The version manifest, every time.
  auto manifest = fetch_version_manifest(ctx);
  if (!manifest) return ostrel::fail(std::move(manifest).error());

  // 2-5. The version profile: stored, or fetched, merged and stored.
  auto profile = obtain_version_profile(ctx, *manifest);
  if (!profile) return ostrel::fail(std::move(profile).error());

  // 6. The asset index.
  auto index = obtain_asset_index(ctx, *profile);
  if (!index) return ostrel::fail(std::move(index).error());

  // 7. Whether the native libraries are needed (their folder is empty).
  auto natives_needed = check_natives_folder(ctx);
  if (!natives_needed) return ostrel::fail(std::move(natives_needed).error());
  std::vector<version_json::File> natives;
  natives.reserve(10);

  // 8-9. The Java component, its folder and the runtime's file manifest.
  auto runtime = fetch_java_runtime(ctx, *profile);
  if (!runtime) return ostrel::fail(std::move(runtime).error());

  // 10. The plan.
  auto plan = plan_install(*index, *profile, runtime->manifest, runtime->folder, config, *natives_needed, natives);
  if (!plan) return ostrel::fail(std::move(plan).error());

  // 11. The files not in place, on the data-parallel pool.
  std::vector<DownloadTask> tasks = filter_downloads(*plan);

  // 12. The downloads; then the runtime's folders, execute bits and links.
  if (auto r = run_download_tasks(ctx, std::move(tasks)); !r) return r;
  if (auto r = finish_java_runtime(runtime->manifest, runtime->folder); !r) return r;

  // 13. Legacy asset copies (failures do not count), on the data-parallel pool.
  if (index->virtual_.value_or(false) || index->map_to_resources.value_or(false)) {
    copy_legacy_assets(config.root_dir, *plan);
  }

  // 14. Native libraries, when the plan listed any.
  if (!natives.empty()) {
    const auto dir = natives_dir(config);
    auto r = options.natives ? options.natives(ctx, dir, natives) : fetch_and_extract_natives(ctx, dir, natives);
    if (!r) return r;
  }

  // 15. The loader's processors (seam).
  if (options.processors) {
    if (auto r = options.processors(ctx, *profile); !r) return r;
  }

  // 16. The profile again, with the processors' success flags.
  return write_json_file(config.version_json_path(), version_json::serialize_version_meta(*profile));
}

}  // namespace mirvane::install
