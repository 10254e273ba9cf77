// Step 14 of the install: the native archives the plan listed, each fetched again and unpacked.
// They are unpacked into a staging folder beside the natives folder, named for this process
// ("{version}.part-{pid}-{n}", platform/temp_names.h), which takes the natives folder's place
// only when every archive is unpacked; until then the natives folder stays empty, so a run that
// fails or is killed leaves the next run to unpack them all again. Two launches at once on one
// root each fill a staging folder of their own (neither removes the other's, whose owner runs);
// the first to finish moves its folder into place, and the later one keeps that whole folder and
// drops its own.
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "mirvane/archive/natives.h"
#include "mirvane/install/steps.h"
#include "mirvane/net/download.h"
#include "platform/fs.h"
#include "platform/io_error.h"
#include "platform/temp_names.h"

namespace mirvane::install {

namespace fs = std::filesystem;

namespace {

MirvaneError system_error(int code) { return MirvaneError::io(ostrel::io_error_from_code(code).display()); }

// Whether `dir` is a folder with at least one entry.
bool holds_entries(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  return !ec && it != fs::directory_iterator();
}

// The staging folder; removed when the step ends without moving it into place.
class StagingFolder {
 public:
  static ostrel::Result<StagingFolder, MirvaneError> create(const fs::path& natives_dir) {
    auto made = ostrel::create_temp_folder(natives_dir);
    if (!made) return ostrel::fail(MirvaneError::io(made.error().display()));
    return StagingFolder(std::move(*made));
  }
  StagingFolder(StagingFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  StagingFolder& operator=(StagingFolder&&) = delete;
  ~StagingFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }

  const fs::path& path() const { return path_; }

  // Renames the folder onto `natives_dir`, which must be missing or an empty folder. When
  // another launch has moved its whole folder there first (the rename finds it not empty),
  // that folder stays and this one goes with the staging folder's end.
  StepResult move_to(const fs::path& natives_dir) {
    if (::rename(path_.c_str(), natives_dir.c_str()) == 0) {
      path_.clear();
      return {};
    }
    const int code = errno;
    if ((code == ENOTEMPTY || code == EEXIST) && holds_entries(natives_dir)) return {};
    return ostrel::fail(system_error(code));
  }

 private:
  explicit StagingFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

}  // namespace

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
