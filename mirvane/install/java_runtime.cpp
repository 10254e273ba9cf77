// The Java runtime: the build to fetch for the host, and the runtime's folders, execute bits and
// links once its files are downloaded.
#include "mirvane/install/java_runtime.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "mirvane/install/plan.h"
#include "platform/checked_join.h"
#include "platform/fs.h"
#include "platform/temp_names.h"

namespace mirvane::install {

namespace fs = std::filesystem;

ostrel::Result<std::string, MirvaneError> java_runtime_manifest_url(const metadata::java_runtime::JavaRuntimeIndex& index,
                                                                    const ostrel::HostPlatform& host,
                                                                    std::string_view component) {
  auto platform = index.find(std::string(host.runtime_key));
  if (platform == index.end()) return ostrel::fail(MirvaneError::not_found("Java map by operating system"));
  auto builds = platform->second.find(std::string(component));
  if (builds == platform->second.end()) return ostrel::fail(MirvaneError::unknown_version("Java"));
  if (builds->second.empty()) return ostrel::fail(MirvaneError::not_found("Java gamecore"));
  return builds->second.front().manifest.url;
}

namespace {

MirvaneError io(const std::string& what, const std::error_code& ec) {
  return MirvaneError::io(what + ": " + ec.message());
}

#ifndef _WIN32
// Whether `path` (absolute, resolved) is `base` or lies below it.
bool inside(const fs::path& base, const fs::path& path) {
  const fs::path relative = path.lexically_relative(base);
  return !relative.empty() && *relative.begin() != "..";
}

// Where `path` leads: every symbolic link on the way followed, also a last one whose target does
// not exist, and the parts below a missing folder taken as they stand. Nothing when links loop.
std::optional<fs::path> resolve_links(const fs::path& path) {
  std::vector<fs::path> todo;
  auto push = [&](const fs::path& p) {
    std::vector<fs::path> parts(p.begin(), p.end());
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      if (!it->empty() && *it != p.root_path()) todo.push_back(*it);
    }
  };
  push(fs::absolute(path));
  fs::path done = "/";
  for (int hops = 0; !todo.empty();) {
    fs::path part = std::move(todo.back());
    todo.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      done = done.parent_path();
      continue;
    }
    fs::path next = done / part;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(next, ec))) {
      done = std::move(next);
      continue;
    }
    if (++hops > 40) return std::nullopt;
    const fs::path target = fs::read_symlink(next, ec);
    if (ec) return std::nullopt;
    if (target.is_absolute()) done = "/";
    push(target);
  }
  return done;
}

// Makes `link` a symbolic link to `target`, through a temporary link renamed over it.
ostrel::Result<void, MirvaneError> place_link(const fs::path& link, const std::string& target) {
  std::error_code ec;
  auto status = fs::symlink_status(link, ec);
  if (!ec && fs::is_symlink(status)) {
    auto current = fs::read_symlink(link, ec);
    if (!ec && current.native() == target) return {};
  } else if (!ec && fs::is_directory(status)) {
    return ostrel::fail(MirvaneError::io("cannot make link " + link.string() + ": a folder is in its place"));
  }
  if (auto r = ostrel::create_dir_all(link.parent_path()); !r) return ostrel::fail(MirvaneError::io(r.error().display()));
  auto temp = ostrel::create_temp_link(link, target);
  if (!temp) return ostrel::fail(MirvaneError::io("cannot make link " + link.string() + ": " + temp.error().message));
  fs::rename(*temp, link, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(*temp, ignored);
    return ostrel::fail(io("cannot make link " + link.string(), ec));
  }
  return {};
}
#endif

}  // namespace

ostrel::Result<void, MirvaneError> finish_java_runtime(const metadata::java_runtime::JavaFileManifest& manifest,
                                                       const fs::path& runtime_dir) {
  // Folders first, then execute bits, then links, so a link never redirects a later join.
  for (const auto& [key, entry] : manifest.files) {
    if (entry.type != "directory") continue;
    auto path = ostrel::checked_join(runtime_dir, key);
    if (!path) return ostrel::fail(path_escape_error(path.error(), "Java runtime file"));
    if (auto r = ostrel::create_dir_all(*path); !r) return ostrel::fail(MirvaneError::io(r.error().display()));
  }
#ifndef _WIN32
  for (const auto& [key, entry] : manifest.files) {
    if (entry.type != "file" || !entry.executable.value_or(false)) continue;
    auto path = ostrel::checked_join(runtime_dir, key);
    if (!path) return ostrel::fail(path_escape_error(path.error(), "Java runtime file"));
    std::error_code ec;
    auto status = fs::status(*path, ec);
    if (ec || !fs::is_regular_file(status)) continue;  // not downloaded (no address): nothing to mark
    constexpr auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if ((status.permissions() & exec) == exec) continue;
    fs::permissions(*path, exec, fs::perm_options::add, ec);
    if (ec) return ostrel::fail(io("cannot mark " + path->string() + " executable", ec));
  }
  // Links in key order, so a link's folder is made (or linked) before the links below it. Each
  // target is checked against the real folder its link lands in, and once all are made, each
  // link is resolved whole: one that leads out of the runtime (through other links) is removed.
  std::vector<const std::pair<const std::string, metadata::java_runtime::File>*> links;
  for (const auto& e : manifest.files) {
    if (e.second.type == "link" && e.second.target) links.push_back(&e);
  }
  std::sort(links.begin(), links.end(), [](auto* a, auto* b) { return a->first < b->first; });
  const auto real_base = resolve_links(runtime_dir);
  if (!real_base) return ostrel::fail(MirvaneError::io("cannot resolve " + runtime_dir.string()));
  std::vector<fs::path> placed;
  const auto escape = [](const auto* link) {
    return path_escape_error("path escapes its folder: " + *link->second.target, "Java runtime link " + link->first);
  };
  for (const auto* link : links) {
    const auto& [key, entry] = *link;
    auto path = ostrel::checked_join(runtime_dir, key);
    if (!path) return ostrel::fail(path_escape_error(path.error(), "Java runtime file"));
    if (!ostrel::link_target_inside(runtime_dir, *path, *entry.target)) return ostrel::fail(escape(link));
    const auto real_folder = resolve_links(path->parent_path());
    if (!real_folder || !ostrel::link_target_inside(*real_base, *real_folder / path->filename(), *entry.target))
      return ostrel::fail(escape(link));
    if (auto r = place_link(*path, *entry.target); !r) return r;
    placed.push_back(*path);
  }
  std::optional<MirvaneError> first_escape;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const auto real = resolve_links(placed[i]);
    if (real && inside(*real_base, *real)) continue;
    std::error_code ec;
    fs::remove(placed[i], ec);
    if (!first_escape) first_escape = escape(links[i]);
  }
  if (first_escape) return ostrel::fail(std::move(*first_escape));
#endif
  return {};
}

}  // namespace mirvane::install
