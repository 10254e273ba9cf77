// Step 14 of the install: the native archives the plan listed, each fetched again and unpacked.
// They are unpacked into a staging folder beside the natives folder, which takes the natives
// folder's place only when every archive is unpacked; until then the natives folder stays empty,
// so a run that fails or is killed leaves the next run to unpack them all again.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "mirvane/archive/natives.h"
#include "mirvane/install/steps.h"
#include "mirvane/net/download.h"
#include "platform/fs.h"
#include "platform/io_error.h"

namespace mirvane::install {

namespace fs = std::filesystem;

namespace {

MirvaneError system_error(int code) { return MirvaneError::io(ostrel::io_error_from_code(code).display()); }

// The staging folder; removed when the step ends without moving it into place.
class StagingFolder {
 public:
  static ostrel::Result<StagingFolder, MirvaneError> create(const fs::path& natives_dir) {
    std::string name = natives_staging_prefix(natives_dir).string() + "XXXXXX";
    if (!::mkdtemp(name.data())) return ostrel::fail(system_error(errno));
    ::chmod(name.c_str(), 0755);
    return StagingFolder(name);
  }
  StagingFolder(StagingFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  StagingFolder& operator=(StagingFolder&&) = delete;
  ~StagingFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }

  const fs::path& path() const { return path_; }

  // Renames the folder onto `natives_dir`, which must be missing or an empty folder.
  StepResult move_to(const fs::path& natives_dir) {
    if (::rename(path_.c_str(), natives_dir.c_str()) != 0) return ostrel::fail(system_error(errno));
    path_.clear();
    return {};
  }

 private:
  explicit StagingFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

}  // namespace

fs::path natives_staging_prefix(const fs::path& natives_dir) {
  return natives_dir.parent_path() / (natives_dir.filename().string() + ".part-");
}

StepResult fetch_and_extract_natives(const InstallContext& ctx, const fs::path& natives_dir,
                                     const std::vector<metadata::version_json::File>& archives) {
  if (auto made = ostrel::create_dir_all(natives_dir); !made)
    return ostrel::fail(MirvaneError::io(made.error().display()));
  auto staging = StagingFolder::create(natives_dir);
  if (!staging) return ostrel::fail(std::move(staging).error());

  net::EngineOptions options = ctx.options.downloads;
  options.attempts = 1;
  if (ctx.config.client) options.client = ctx.config.client;
  net::DownloadCallbacks callbacks;
  callbacks.on_chunk = single_download_progress(ctx.emitter);

  for (const metadata::version_json::File& file : archives) {
    if (!file.path) continue;
    net::DownloadSpec spec;
    spec.url = file.url;
    spec.dest = *file.path;
    spec.sha1 = expected_sha1(file.sha1);
    spec.size = expected_size(file.size);
    if (auto fetched = net::download_file(std::move(spec), options, callbacks); !fetched) return fetched;
    if (auto unpacked = archive::extract_natives(*file.path, staging->path()); !unpacked) return unpacked;
  }
  return staging->move_to(natives_dir);
}

}  // namespace mirvane::install
