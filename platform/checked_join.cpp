#include "platform/checked_join.h"

#include <sys/stat.h>

#include <system_error>
#include <vector>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

bool is_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The components of `relative`, or false when it is absolute or climbs with "..".
bool split_relative(std::string_view relative, std::vector<std::string_view>& parts) {
  if (relative.empty() || relative.find('\0') != std::string_view::npos) return false;
  if (relative.front() == '/' || relative.front() == '\\') return false;
  if (relative.size() >= 2 && relative[1] == ':') return false;  // a drive, on any host
  std::size_t start = 0;
  for (std::size_t i = 0; i <= relative.size(); ++i) {
    if (i < relative.size() && !is_separator(relative[i])) continue;
    std::string_view part = relative.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    parts.push_back(part);
  }
  return !parts.empty();
}

bool inside(const fs::path& base, const fs::path& p) {
  auto b = base.lexically_normal();
  auto q = p.lexically_normal();
  auto bi = b.begin(), qi = q.begin();
  for (; bi != b.end(); ++bi, ++qi) {
    if (bi->empty()) continue;  // trailing separator of the base
    if (qi == q.end() || *bi != *qi) return false;
  }
  return true;
}

}  // namespace

Result<fs::path, std::string> checked_join(const fs::path& base, std::string_view relative) {
  std::vector<std::string_view> parts;
  if (!split_relative(relative, parts)) return fail("path escapes its folder: " + std::string(relative));
  fs::path out = base;
  for (auto part : parts) out /= fs::path(std::string(part));
  // A link already on disk below `base` may lead elsewhere. Look at each component that exists
  // (one lstat each; the common case has no link) and resolve only when one is a link.
  fs::path walk = base;
  for (auto part : parts) {
    walk /= fs::path(std::string(part));
    struct stat st;
    if (::lstat(walk.c_str(), &st) != 0) break;  // nothing below a missing component exists
    if (S_ISLNK(st.st_mode)) {
      std::error_code ec;
      fs::path real_base = fs::weakly_canonical(base, ec);
      if (ec) return fail("path escapes its folder: " + std::string(relative));
      fs::path real_out = fs::weakly_canonical(out, ec);
      if (ec || !inside(real_base, real_out)) return fail("path escapes its folder: " + std::string(relative));
      break;
    }
  }
  return out;
}

bool link_target_inside(const fs::path& base, const fs::path& link_path, std::string_view target) {
  if (target.empty() || target.find('\0') != std::string_view::npos) return false;
  fs::path t{std::string(target)};
  fs::path resolved = t.is_absolute() ? t : link_path.parent_path() / t;
  resolved = resolved.lexically_normal();
  return inside(base.lexically_normal(), resolved);
}

}  // namespace ostrel
