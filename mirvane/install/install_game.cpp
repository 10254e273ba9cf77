// The install, step by step.
#include "mirvane/install/install_game.h"

#include "mirvane/install/fetch.h"
#include "mirvane/install/filter.h"
#include "mirvane/install/java_runtime.h"
#include "mirvane/install/plan.h"
#include "mirvane/install/steps.h"
#include "platform/fs.h"

namespace mirvane::install {

namespace {

// Runs `body` and tells the observer, when there is one, how long it took.
template <class Body>
auto timed(const InstallOptions& options, std::string_view step, std::string_view name, Body&& body) {
  if (!options.on_step) return body();
  const auto start = std::chrono::steady_clock::now();
  auto result = body();
  options.on_step(step, name, std::chrono::steady_clock::now() - start);
  return result;
}

}  // namespace

StepResult install_game(const Config& config, GameEventEmitter* emitter, const InstallOptions& options) {
  const InstallContext ctx{config, emitter, options};

  // 1. The version manifest, every time.
  auto manifest = timed(options, "1", "version manifest", [&] { return fetch_version_manifest(ctx); });
  if (!manifest) return ostrel::fail(std::move(manifest).error());

  // 2-5. The version profile: stored, or fetched, merged and stored.
  auto profile = timed(options, "2-5", "version profile", [&] { return obtain_version_profile(ctx, *manifest); });
  if (!profile) return ostrel::fail(std::move(profile).error());

  // 6. The asset index.
  auto index = timed(options, "6", "asset index", [&] { return obtain_asset_index(ctx, *profile); });
  if (!index) return ostrel::fail(std::move(index).error());

  // 7. Whether the native libraries are needed (their folder is empty).
  auto natives_needed = timed(options, "7", "natives folder", [&] { return check_natives_folder(ctx); });
  if (!natives_needed) return ostrel::fail(std::move(natives_needed).error());
  std::vector<metadata::version_json::File> natives;
  natives.reserve(10);

  // 8-9. The Java component, its folder and the runtime's file manifest.
  auto runtime = timed(options, "8-9", "Java runtime manifest", [&] { return fetch_java_runtime(ctx, *profile); });
  if (!runtime) return ostrel::fail(std::move(runtime).error());

  // 10. The plan.
  auto plan = timed(options, "10", "plan", [&] {
    return plan_install(*index, *profile, runtime->manifest, runtime->folder, config, *natives_needed, natives);
  });
  if (!plan) return ostrel::fail(std::move(plan).error());

  // 11. The files not in place, on the data-parallel pool.
  std::vector<DownloadJob> missing = timed(options, "11", "SHA-1 filter", [&] { return files_to_download(*plan); });

  // 12. The downloads, after the temporaries of killed runs are gone from their folders; then
  // the runtime's folders, execute bits and links.
  timed(options, "12", "leftover temporary files", [&] {
    remove_leftovers_before_downloads(config, runtime->folder);
    return true;
  });
  if (auto r = timed(options, "12", "downloads", [&] { return download_files(ctx, std::move(missing)); }); !r)
    return r;
  if (auto r = timed(options, "12", "Java runtime links",
                     [&] { return finish_java_runtime(runtime->manifest, runtime->folder); });
      !r)
    return r;

  // 13. Legacy asset copies (failures do not count), on the data-parallel pool.
  if (index->virtual_.value_or(false) || index->map_to_resources.value_or(false)) {
    timed(options, "13", "legacy assets", [&] {
      copy_legacy_assets(config.root_dir, *plan);
      return true;
    });
  }

  // 14. Native libraries.
  if (!natives.empty() && options.natives) {
    if (auto r = timed(options, "14", "native libraries", [&] { return options.natives(ctx, natives_dir(config), natives); });
        !r)
      return r;
  }

  // 15. The loader's processors.
  if (options.processors) {
    if (auto r = timed(options, "15", "processors", [&] { return options.processors(ctx, *profile); }); !r) return r;
  }

  // 16. The profile again, with the processors' success flags.
  return timed(options, "16", "profile written", [&] {
    return write_json_file(config.version_json_path(), metadata::version_json::serialize_version_meta(*profile));
  });
}

}  // namespace mirvane::install
