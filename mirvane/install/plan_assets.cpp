// The asset objects of the download plan.
#include "mirvane/install/parallel_jobs.h"
#include "mirvane/install/plan.h"
#include "platform/checked_join.h"

namespace mirvane::install {

// Entry pointers are collected so build_jobs can make the jobs in parallel by index while the
// output keeps the index's order.
StepResult collect_asset_downloads(const metadata::asset_index::AssetIndex& index, const std::filesystem::path& root,
                                   std::string_view assets_base, std::vector<DownloadJob>& out) {
  using Entry = std::pair<const std::string, metadata::asset_index::File>;
  // A flag missing from the index counts as false. Every job shares this one kind.
  const DownloadKind kind = DownloadKind::asset(index.virtual_.value_or(false), index.map_to_resources.value_or(false));
  const std::filesystem::path objects = root / "assets" / "objects";
  std::vector<const Entry*> entries;
  entries.reserve(index.objects.size());
  for (const auto& e : index.objects) entries.push_back(&e);

  return detail::build_jobs(entries, out, [&](const Entry& e) -> ostrel::Result<std::optional<DownloadJob>, MirvaneError> {
    const auto& [name, object] = e;
    const std::string& h = object.hash;
    // A hash "ab12..." gives "ab/ab12...". It is used both for the address under assets_base and
    // for the path under assets/objects. A hash holding ".." that would leave objects fails with
    // IO "(hash of asset {name})".
    std::string relative = h.substr(0, 2) + "/" + h;
    auto path = ostrel::checked_join(objects, relative);
    if (!path) return ostrel::fail(path_escape_error(path.error(), "hash of asset " + name));
    DownloadJob job;
    job.spec.url = std::string(assets_base) + "/" + relative;
    job.spec.dest = std::move(*path);
    job.spec.sha1 = expected_sha1(h);
    job.spec.size = expected_size(object.size);
    job.kind = kind;
    job.name = name;
    // The name becomes a path only for the legacy copies: check it where it will be used.
    if (auto target = legacy_asset_target(root, job); !target) return ostrel::fail(std::move(target).error());
    return std::optional<DownloadJob>(std::move(job));
  });
}

// The virtual flag is checked before map_to_resources, so with both flags set the target is
// assets/virtual/legacy/name. Plain assets and non-asset jobs get an empty optional. A name such
// as "../x" fails with IO "(asset name)".
ostrel::Result<std::optional<std::filesystem::path>, MirvaneError> legacy_asset_target(
    const std::filesystem::path& root, const DownloadJob& job) {
  if (job.kind.type != DownloadKind::Type::Asset) return std::optional<std::filesystem::path>{};
  std::filesystem::path base;
  if (job.kind.virtual_) {
    base = root / "assets" / "virtual" / "legacy";
  } else if (job.kind.map_to_resources) {
    base = root / "resources";
  } else {
    return std::optional<std::filesystem::path>{};
  }
  auto target = ostrel::checked_join(base, job.name);
  if (!target) return ostrel::fail(path_escape_error(target.error(), "asset name"));
  return std::optional<std::filesystem::path>(std::move(*target));
}

}  // namespace mirvane::install
