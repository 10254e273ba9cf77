/*
 * Runs the test loader's merge: it counts each call, copies the configuration it received when
 * asked to, refuses a configuration that already names a loader, and rewrites the main class and
 * id.
 */
#include "support.h"

#include "mirvane/install/config.h"

namespace install_test {

mirvane::install::MergeResult TestLoader::merge(const mirvane::install::Config& config,
                                               mirvane::metadata::version_json::VersionMeta meta,
                                               mirvane::install::GameEventEmitter*) const {
  // Both records are taken before the loader check, so a refused call is still counted and seen.
  if (merges_) ++*merges_;
  if (seen_) *seen_ = config;
  if (config.loader) return ostrel::fail(mirvane::MirvaneError::fail("the merge was given a loader"));
  meta.main_class = "test.loader.Main";
  meta.id = config.version + "-" + version_;
  return meta;
}

}  // namespace install_test
