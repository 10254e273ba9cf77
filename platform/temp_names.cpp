#include "platform/temp_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/fs.h"

namespace ostrel {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> next_number{0};

std::string_view marker(TempKind kind) {
  switch (kind) {
    case TempKind::Part: return ".part-";
    case TempKind::Tmp: return ".tmp-";
    case TempKind::Link: return ".link-";
  }
  return ".part-";
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Makes a new temporary of `kind` beside `target` with `make`, which creates what it is given
// exclusively and tells whether it could (errno set when not); a name that is taken already is a
// leftover of an earlier process that had this one's id, and the next name is tried.
template <class Make>
Result<fs::path, IoError> create_temp(const fs::path& target, TempKind kind, Make make) {
  if (has_nul(target)) return fail(nul_in_path());
  for (;;) {
    fs::path temp = target;
    temp.replace_filename(temp_name(target.filename().native(), kind));
    if (make(temp)) return temp;
    if (errno != EEXIST) return fail(last_io_error());
  }
}

// Whether the entry `name` of the open folder `dir` is itself a folder (a link is not).
bool is_real_folder(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN) return false;
  struct stat st;
  return ::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Deletes a file or link, or a folder with all it holds (links in it deleted, not followed).
bool remove_entry(const fs::path& path) {
  std::error_code ec;
  return fs::remove_all(path, ec) > 0 && !ec;
}

}  // namespace

std::string temp_name(std::string_view target_name, TempKind kind) {
  std::string name;
  if (kind != TempKind::Part) name += '.';
  name += target_name;
  name += marker(kind);
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(next_number.fetch_add(1));
  return name;
}

std::optional<TempNameParts> parse_temp_name(std::string_view name) {
  for (TempKind kind : {TempKind::Part, TempKind::Tmp, TempKind::Link}) {
    const std::string_view m = marker(kind);
    const std::size_t at = name.rfind(m);
    if (at == std::string_view::npos) continue;
    std::string_view target = name.substr(0, at);
    if (kind != TempKind::Part) {
      if (target.size() < 2 || target.front() != '.') continue;
      target.remove_prefix(1);
    }
    if (target.empty()) continue;
    const std::string_view rest = name.substr(at + m.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) continue;
    const std::string_view pid_text = rest.substr(0, dash), count_text = rest.substr(dash + 1);
    if (!all_digits(pid_text) || !all_digits(count_text)) continue;
    std::int64_t pid = 0;
    auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (ec != std::errc() || pid <= 0) continue;
    return TempNameParts{kind, std::string(target), pid};
  }
  return std::nullopt;
}

bool process_runs(std::int64_t pid) {
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

Result<TempFile, IoError> create_temp_file(const fs::path& target, TempKind kind) {
  int fd = -1;
  auto path = create_temp(target, kind, [&](const fs::path& temp) {
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0;
  });
  if (!path) return fail(std::move(path.error()));
  return TempFile{fd, std::move(*path)};
}

Result<fs::path, IoError> create_temp_folder(const fs::path& target) {
  return create_temp(target, TempKind::Part, [](const fs::path& temp) { return ::mkdir(temp.c_str(), 0777) == 0; });
}

Result<fs::path, IoError> create_temp_link(const fs::path& target, std::string_view points_to) {
  if (has_nul(points_to)) return fail(nul_in_path());
  const std::string contents(points_to);
  return create_temp(target, TempKind::Link,
                     [&](const fs::path& temp) { return ::symlink(contents.c_str(), temp.c_str()) == 0; });
}

std::size_t remove_leftover_temporaries(const fs::path& folder, Depth depth, std::string_view target_name) {
  if (has_nul(folder)) return 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  // The listing first, the removals after it: the folder does not change under the listing.
  std::vector<std::string> leftovers, folders;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (auto parts = parse_temp_name(name)) {
      if (!target_name.empty() && parts->target != target_name) continue;
      // A running owner's temporary (a folder it fills included) is left as it is.
      if (!process_runs(parts->owner)) leftovers.emplace_back(name);
      continue;
    }
    if (depth == Depth::Below && is_real_folder(dir, *entry)) folders.emplace_back(name);
  }
  ::closedir(dir);
  std::size_t removed = 0;
  for (const auto& name : leftovers) removed += remove_entry(folder / name) ? 1 : 0;
  for (const auto& name : folders) removed += remove_leftover_temporaries(folder / name, depth, target_name);
  return removed;
}

}  // namespace ostrel
