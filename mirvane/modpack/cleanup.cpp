/*
 * Deletes files in the managed folders that the manifest does not list. TrackedPaths turns every
 * manifest path into a key of components joined with '/', and the walk builds the same kind of key
 * from the entries it finds, pushing each name before the check and popping it after.
 * clean_managed_folders runs remove_untracked_files on each existing managed folder that is not a
 * link; it seeds the components with the folder's path relative to the instance and recurses
 * through walk.
 */
#include "mirvane/modpack/cleanup.h"

#include <system_error>

#include "platform/io_error.h"
#include "platform/temp_names.h"

namespace mirvane::modpack {

namespace fs = std::filesystem;

namespace {

// Each component is followed by '/', so {"mods","a.jar"} gives "mods/a.jar/" and no components
// give an empty key.
std::string key_of(const std::vector<std::string>& components) {
  std::string key;
  for (const auto& c : components) {
    key += c;
    key += '/';
  }
  return key;
}

std::string system_text(const std::error_code& ec) { return ostrel::io_error_from_code(ec.value()).display(); }
MirvaneError walk_error(const std::error_code& ec) { return MirvaneError::io(system_text(ec)); }

std::string backslash_joined(const std::vector<std::string>& components) {
  std::string out;
  for (const auto& c : components) {
    if (!out.empty()) out += '\\';
    out += c;
  }
  return out;
}

// Whether an entry is removable when untracked: a regular file, or a link whose target is one.
bool is_file_like(const fs::directory_entry& entry, const fs::file_status& own) {
  if (fs::is_regular_file(own)) return true;
  // For a link, the target's status decides; a broken link or a status error counts as not
  // file-like, so the entry is kept.
  if (!fs::is_symlink(own)) return false;
  std::error_code ec;
  const fs::file_status target = fs::status(entry.path(), ec);
  return !ec && fs::is_regular_file(target);
}

// Whether `name` is a temporary of a launcher that still runs (a second sync's download under
// way, platform/temp_names.h): not this walk's to remove, nor to mention.
bool running_owners_temp(const std::string& name) {
  // Names that are not of the temporary form give no parts, so they are never spared.
  const auto parts = ostrel::parse_temp_name(name);
  return parts && ostrel::process_runs(parts->owner);
}

ostrel::Result<void, MirvaneError> walk(const fs::path& folder, std::vector<std::string>& components,
                                       const TrackedPaths& tracked, const SyncEvents& events) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return ostrel::fail(walk_error(ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return ostrel::fail(walk_error(ec));
    const fs::directory_entry& entry = *it;
    // The status is taken without following links, so a link to a folder is neither walked nor
    // removed.
    const fs::file_status own = entry.symlink_status(ec);
    if (ec) return ostrel::fail(walk_error(ec));
    components.push_back(entry.path().filename().string());
    if (fs::is_directory(own)) {
      auto inner = walk(entry.path(), components, tracked, events);
      if (!inner) return inner;
    } else if (is_file_like(entry, own) && !tracked.contains(components) && !running_owners_temp(components.back())) {
      const std::string relative = backslash_joined(components);
      events.line(LogLevel::Info, "Removing untracked file: " + relative);
      std::error_code rm;
      // remove returns false when nothing was there to delete; that case gets a no-such-file code
      // so the warning still carries a system text.
      if (!fs::remove(entry.path(), rm) || rm) {
        if (!rm) rm = std::make_error_code(std::errc::no_such_file_or_directory);
        events.line(LogLevel::Warn, "Failed to remove " + relative + ": " + system_text(rm));
      }
    }
    // Popped after each entry, so the next entry starts from the current folder's components.
    components.pop_back();
  }
  // A failed increment can end the loop with ec set; it is caught here.
  if (ec) return ostrel::fail(walk_error(ec));
  return {};
}

}  // namespace

TrackedPaths::TrackedPaths(const Manifest& manifest) {
  for (const auto& entry : manifest.files) keys_.insert(key_of(manifest_path_components(entry.path)));
}

bool TrackedPaths::contains(const std::vector<std::string>& components) const {
  std::vector<std::string> kept;
  kept.reserve(components.size());
  for (const auto& c : components) {
    // Empty and "." components are dropped as manifest_path_components drops them, so both sides
    // build the same key.
    if (!c.empty() && c != ".") kept.push_back(c);
  }
  return keys_.count(key_of(kept)) != 0;
}

ostrel::Result<void, MirvaneError> remove_untracked_files(const fs::path& folder, const fs::path& instance_dir,
                                                         const TrackedPaths& tracked, const SyncEvents& events) {
  std::vector<std::string> components;
  // Folder "inst/mods" relative to "inst" gives {"mods"}, so keys start at the instance folder
  // like manifest paths.
  for (const auto& part : folder.lexically_relative(instance_dir)) {
    const std::string text = part.string();
    if (!text.empty() && text != ".") components.push_back(text);
  }
  return walk(folder, components, tracked, events);
}

void clean_managed_folders(const fs::path& instance_dir, const TrackedPaths& tracked, const SyncEvents& events) {
  for (std::string_view name : MODPACK_DIRECTORIES) {
    const fs::path folder = instance_dir / std::string(name);
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(folder, ec);
    // A managed folder that does not exist is skipped without a line; other status errors fall
    // through to the walk, whose failure is logged.
    if (own.type() == fs::file_type::not_found) continue;
    // A managed folder that is a link leads elsewhere: nothing behind it is ours to delete.
    if (!ec && fs::is_symlink(own)) continue;
    events.line(LogLevel::Info, "Scanning " + std::string(name) + " for untracked files...");
    auto walked = remove_untracked_files(folder, instance_dir, tracked, events);
    if (!walked) {
      events.line(LogLevel::Error,
                  "Failed to cleanup directory " + std::string(name) + ": " + walked.error().display());
    }
  }
}

}  // namespace mirvane::modpack
