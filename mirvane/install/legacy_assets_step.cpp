// Step 13 of the install: copies of the asset objects under their names, for the legacy asset
// layouts ("virtual" and "map_to_resources" indexes).
#include <tbb/parallel_for.h>

#include "mirvane/install/filter.h"
#include "mirvane/install/plan.h"
#include "platform/fs.h"
#include "platform/temp_names.h"

namespace mirvane::install {

// Copies a downloaded object from its hash path to its legacy name. Every failure is dropped, so a
// missing copy never stops the install. Jobs that are not assets, and assets with neither flag,
// get no target and return at once.
void copy_legacy_asset(const std::filesystem::path& root, const DownloadJob& job) {
  auto target = legacy_asset_target(root, job);
  if (!target || !*target) return;
  const std::filesystem::path& to = **target;
  if (auto meta = ostrel::file_metadata(to.parent_path()); !meta || !meta->is_dir) {
    (void)ostrel::create_dir_all(to.parent_path());
  }
  // An existing copy that matches the expected SHA-1 is kept, and so is one that cannot be hashed.
  // When the job has no expected SHA-1, the copy is made again.
  if (ostrel::file_metadata(to).ok()) {
    auto sha1 = file_sha1(to);
    if (!sha1 || (job.spec.sha1 && sha1_matches(*sha1, *job.spec.sha1))) return;
  }
  // The whole object is read into memory and written through a temporary, so a reader never sees a
  // half-written copy.
  auto bytes = ostrel::read_file(job.spec.dest);
  if (!bytes) return;
  (void)ostrel::write_file_atomic(to, *bytes, ostrel::Leftovers::LeaveToCaller);
}

// Leftover temporaries are swept only from the legacy folders this plan will write, before any
// copy starts.
void copy_legacy_assets(const std::filesystem::path& root, const std::vector<DownloadJob>& plan) {
  bool virtual_copies = false, resource_copies = false;
  for (const DownloadJob& job : plan) {
    if (job.kind.type != DownloadKind::Type::Asset) continue;
    virtual_copies = virtual_copies || job.kind.virtual_;
    // The virtual flag wins over map_to_resources, in the same order as legacy_asset_target. An
    // index with both flags therefore touches only assets/virtual/legacy.
    resource_copies = resource_copies || (!job.kind.virtual_ && job.kind.map_to_resources);
  }
  if (virtual_copies)
    ostrel::remove_leftover_temporaries(root / "assets" / "virtual" / "legacy", ostrel::Depth::Below);
  if (resource_copies) ostrel::remove_leftover_temporaries(root / "resources", ostrel::Depth::Below);
  // Asset names are keys of the index, so no two parallel copies share a target.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, plan.size()), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) copy_legacy_asset(root, plan[i]);
  });
}

}  // namespace mirvane::install
