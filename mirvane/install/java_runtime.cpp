// The Java runtime: the build to fetch for the host, and the runtime's folders, execute bits and
// links once its files are downloaded.
#include "mirvane/install/java_runtime.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "mirvane/install/plan.h"
#include "platform/checked_join.h"
#include "platform/fs.h"

namespace mirvane::install {

namespace fs = std::filesystem;

ostrel::Result<std::string, MirvaneError> java_runtime_manifest_url(const java_runtime::JavaRuntimeIndex& index,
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
std::atomic<unsigned> link_counter{0};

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
  fs::path temp = link.parent_path() / ("." + link.filename().string() + ".link-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(link_counter.fetch_add(1)));
  fs::create_symlink(target, temp, ec);
  if (ec) return ostrel::fail(io("cannot make link " + link.string(), ec));
  fs::rename(temp, link, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return ostrel::fail(io("cannot make link " + link.string(), ec));
  }
  return {};
}
#endif

}  // namespace

ostrel::Result<void, MirvaneError> finish_java_runtime(const java_runtime::JavaFileManifest& manifest,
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
  for (const auto& [key, entry] : manifest.files) {
    if (entry.type != "link" || !entry.target) continue;
    auto path = ostrel::checked_join(runtime_dir, key);
    if (!path) return ostrel::fail(path_escape_error(path.error(), "Java runtime file"));
    if (!ostrel::link_target_inside(runtime_dir, *path, *entry.target)) {
      return ostrel::fail(path_escape_error("path escapes its folder: " + *entry.target, "Java runtime link " + key));
    }
    if (auto r = place_link(*path, *entry.target); !r) return r;
  }
#endif
  return {};
}

}  // namespace mirvane::install
