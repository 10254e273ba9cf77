// The modpack manifest: the content server's list of the modpack's files, its records and their
// reader and writer, the place of the local copy, which entries are managed and where each goes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/core/endpoints.h"
#include "mirvane/json/json.h"

namespace mirvane::modpack {

// Record "FileEntry": one file of the modpack. Written with every member, null when absent.
struct FileEntry {
  std::string path;                       // "path", relative to the instance folder; '/' or '\' separate
  std::optional<std::string> name;        // "name", carried through
  std::optional<std::string> directory;   // "directory", the category ("mods", ...)
  std::uint64_t size = 0;                 // "size", bytes
  std::string hash;                       // "hash" (read also from "sha1"): CRC-32 text, 8 lower-case hex digits
  std::string url;                        // "url", the absolute download address
  std::optional<std::string> extension;   // "extension", carried through

  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};
MIRVANE_JSON_RECORD(FileEntry)

// Record "Manifest": the whole document. Written with every member, null when absent.
struct Manifest {
  std::optional<std::string> name;                     // "name"
  std::optional<std::string> description;              // "description"
  std::string version;                                 // "version", compared as exact text
  std::optional<std::string> generated_at;             // "generated_at", never parsed
  std::optional<std::string> base_url;                 // "base_url", never used for downloads
  std::optional<std::uint64_t> total_files;            // "total_files", never trusted
  std::optional<std::vector<std::string>> categories;  // "categories"
  std::vector<FileEntry> files;                        // "files", in the server's order

  friend bool operator==(const Manifest&, const Manifest&) = default;
};
MIRVANE_JSON_RECORD(Manifest)

// The two folders of the launcher's layout that the modpack uses: the game instance, under which
// the managed folders lie and to which manifest paths are relative, and the meta folder, which
// holds the local copy.
struct ModpackFolders {
  std::filesystem::path instance;
  std::filesystem::path meta;
};

// The three managed folders directly under the instance folder, which are also the managed
// `directory` values.
inline constexpr std::array<std::string_view, 3> MODPACK_DIRECTORIES = {"mods", "shaderpacks", "emotes"};

// The manifest's path on the content server.
inline constexpr std::string_view MODPACK_MANIFEST_PATH = "/manifest.json";

// `endpoints.modpack` followed by "/manifest.json".
std::string modpack_manifest_url(const Endpoints& endpoints);

// Reads a manifest from a whole JSON document (UTF-8; only JSON whitespace around it). Failure
// texts are the JSON reader's ("missing field `version` at line 1 column 20", "duplicate field
// `hash` at ...", "invalid length 7, expected struct Manifest with 8 elements at ...").
json::JsonResult<Manifest> deserialize_manifest(std::string_view bytes);
json::JsonResult<FileEntry> deserialize_file_entry(std::string_view bytes);

// The local copy's form: two-space indented JSON, every member, no line break at the end.
std::string serialize_manifest(const Manifest& manifest);
std::string serialize_file_entry(const FileEntry& entry);

// The local copy: `meta_dir` / "manifest.json".
std::filesystem::path local_manifest_path(const std::filesystem::path& meta_dir);

// True when `directory` is present and is exactly one of MODPACK_DIRECTORIES (case counts).
bool is_modpack_file(const FileEntry& entry);
// The manifest's managed entries (is_modpack_file), in manifest order; they point into `manifest`.
std::vector<const FileEntry*> managed_entries(const Manifest& manifest);

// Where the entry goes: the instance folder joined with `path` ('/' and '\' both separate), or
// none when `path` is empty, absolute, names a drive, has a ".." component, holds a NUL
// character, or leads outside the instance folder through a link already on disk.
std::optional<std::filesystem::path> entry_target_path(const std::filesystem::path& instance_dir,
                                                       const FileEntry& entry);

// The components of a manifest path: split at '/' and '\', empty and "." components dropped.
std::vector<std::string> manifest_path_components(std::string_view path);

}  // namespace mirvane::modpack
