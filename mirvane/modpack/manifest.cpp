/*
 * Defines the manifest records' JSON mapping and the helpers that decide which entries are managed
 * and where each one lands under the instance folder. Reading and writing go through the record
 * definitions; managed_entries filters by category, and entry_target_path splits a manifest path
 * into components, refuses unsafe forms and joins the rest to the instance folder.
 */
#include "mirvane/modpack/manifest.h"

#include <algorithm>

#include "mirvane/json/record.h"
#include "platform/checked_join.h"

namespace mirvane::modpack {

// Member order here is the written order; write_null writes absent optionals as null, and "sha1"
// is accepted on reading in place of "hash".
MIRVANE_JSON_RECORD_DEFINE(FileEntry, "FileEntry",
                           required("path", &FileEntry::path),
                           optional("name", &FileEntry::name, write_null),
                           optional("directory", &FileEntry::directory, write_null),
                           required("size", &FileEntry::size),
                           required("hash", &FileEntry::hash).alias("sha1"),
                           required("url", &FileEntry::url),
                           optional("extension", &FileEntry::extension, write_null))

MIRVANE_JSON_RECORD_DEFINE(Manifest, "Manifest",
                           optional("name", &Manifest::name, write_null),
                           optional("description", &Manifest::description, write_null),
                           required("version", &Manifest::version),
                           optional("generated_at", &Manifest::generated_at, write_null),
                           optional("base_url", &Manifest::base_url, write_null),
                           optional("total_files", &Manifest::total_files, write_null),
                           optional("categories", &Manifest::categories, write_null),
                           required("files", &Manifest::files))

std::string modpack_manifest_url(const Endpoints& endpoints) {
  // Plain concatenation: a trailing '/' in endpoints.modpack would give "//manifest.json".
  return endpoints.modpack + std::string(MODPACK_MANIFEST_PATH);
}

json::JsonResult<Manifest> deserialize_manifest(std::string_view bytes) { return json::parse_json<Manifest>(bytes); }

json::JsonResult<FileEntry> deserialize_file_entry(std::string_view bytes) {
  return json::parse_json<FileEntry>(bytes);
}

std::string serialize_manifest(const Manifest& manifest) { return json::write_json_pretty(manifest); }

std::string serialize_file_entry(const FileEntry& entry) { return json::write_json_pretty(entry); }

std::filesystem::path local_manifest_path(const std::filesystem::path& meta_dir) { return meta_dir / "manifest.json"; }

bool is_modpack_file(const FileEntry& entry) {
  // An entry without a category is never managed.
  if (!entry.directory) return false;
  return std::find(MODPACK_DIRECTORIES.begin(), MODPACK_DIRECTORIES.end(), *entry.directory) !=
         MODPACK_DIRECTORIES.end();
}

std::vector<const FileEntry*> managed_entries(const Manifest& manifest) {
  std::vector<const FileEntry*> managed;
  for (const auto& entry : manifest.files) {
    if (is_modpack_file(entry)) managed.push_back(&entry);
  }
  return managed;
}

std::vector<std::string> manifest_path_components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Runs to i == size so the last part is flushed; "mods\a//./b.jar" gives {"mods", "a", "b.jar"}.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    std::string_view part = path.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    parts.emplace_back(part);
  }
  return parts;
}

std::optional<std::filesystem::path> entry_target_path(const std::filesystem::path& instance_dir,
                                                       const FileEntry& entry) {
  const std::string& p = entry.path;
  if (p.empty() || p.find('\0') != std::string::npos) return std::nullopt;
  // Absolute ("/x", "\x", "\\server\share") or with a drive ("C:", "C:\x", "C:x").
  if (p.front() == '/' || p.front() == '\\') return std::nullopt;
  // A second character ':' marks a drive, so "C:x" is refused even without a separator.
  if (p.size() >= 2 && p[1] == ':') return std::nullopt;
  std::vector<std::string> parts = manifest_path_components(p);
  // A path of only separators and dots, such as "./", leaves no components.
  if (parts.empty()) return std::nullopt;
  std::string relative;
  for (const auto& part : parts) {
    // ".." is refused anywhere, not resolved.
    if (part == "..") return std::nullopt;
    // Parts are rejoined with '/' whatever separators the manifest used.
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  auto joined = ostrel::checked_join(instance_dir, relative);
  // A refused join from checked_join also yields none.
  if (!joined) return std::nullopt;
  return std::move(*joined);
}

}  // namespace mirvane::modpack
