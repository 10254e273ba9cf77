// Before the downloads of the install: the temporary files that a killed run left behind.
#include <signal.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <unordered_set>

#include "mirvane/install/steps.h"

namespace mirvane::install {

namespace fs = std::filesystem;

namespace {

// The process id in `name` when it has the form "{name}.part-{pid}-{n}" (the download engine's
// temporary files) or ".{name}.link-{pid}-{n}" (the runtime's temporary links); 0 otherwise.
long temp_file_owner(std::string_view name) {
  for (std::string_view marker : {std::string_view(".part-"), std::string_view(".link-")}) {
    const std::size_t at = name.rfind(marker);
    if (at == std::string_view::npos || at == 0) continue;
    if (marker == ".link-" && name.front() != '.') continue;
    std::string_view rest = name.substr(at + marker.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) continue;
    const std::string_view pid_text = rest.substr(0, dash), count_text = rest.substr(dash + 1);
    if (count_text.find_first_not_of("0123456789") != std::string_view::npos) continue;
    long pid = 0;
    auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (ec != std::errc() || end != pid_text.data() + pid_text.size() || pid <= 0) continue;
    return pid;
  }
  return 0;
}

bool process_runs(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

void remove_leftover_temp_files(const fs::path& folder, bool below) {
  auto look_at = [](const fs::directory_entry& entry) {
    const long pid = temp_file_owner(entry.path().filename().native());
    if (pid == 0) return;
    std::error_code ec;
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) return;
    if (process_runs(pid)) return;  // another launcher may be writing it right now
    fs::remove(entry.path(), ec);
  };
  std::error_code ec;
  if (!below) {
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) look_at(*it);
    return;
  }
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) look_at(*it);
}

void remove_leftovers_before_downloads(const Config& config, const fs::path& runtime_folder,
                                       const std::vector<DownloadJob>& missing) {
  for (const auto& folder : {runtime_folder, config.root_dir / "libraries", config.version_dir()}) {
    remove_leftover_temp_files(folder, true);
  }
  // The asset objects are many: only the folders of the objects still to fetch (a killed run
  // left its objects missing) are looked at.
  std::unordered_set<std::string> folders;
  for (const auto& job : missing) {
    if (job.kind.type != DownloadKind::Type::Asset) continue;
    fs::path folder = job.spec.dest.parent_path();
    if (folders.insert(folder.native()).second) remove_leftover_temp_files(folder, false);
  }
}

}  // namespace mirvane::install
