// The documents a mod loader publishes, as records: the loader profile (CustomMeta: a Fabric or
// Quilt launch profile, or a Forge or NeoForge installer's "version.json") with its arguments and
// libraries, and the installer profile (Installer: "install_profile.json"); with the readers of
// whole documents from downloaded bytes or stored text, and of the stored copies on disk.
//
// The records read like every record of the program (json.h): object form by exact keys in any
// order (unknown keys skipped, a repeated key refused, the first missing required member named)
// or array form in declaration order. Argument entries are buffered whole and tried as a
// conditional entry, then as a text (metadata::version_json::Element), so a repeated key inside an entry is
// refused too. They are written compactly in the object form, absent optional members left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirvane/core/error.h"
#include "mirvane/json/json.h"
#include "mirvane/metadata/arguments.h"
#include "mirvane/metadata/library.h"
#include "mirvane/metadata/processor.h"
#include "platform/result.h"

namespace mirvane::loader_json {

// Record "Arguments": the loader's extra launch arguments. Both optional; an absent list and an
// empty one are different values.
struct Arguments {
  std::optional<std::vector<metadata::version_json::Element>> game;  // "game"
  std::optional<std::vector<metadata::version_json::Element>> jvm;   // "jvm"

  friend bool operator==(const Arguments&, const Arguments&) = default;
};
MIRVANE_JSON_RECORD(Arguments)

// Record "Library": one library a loader names, by Maven coordinate, with either the base
// address of its repository ("url") or a ready download description ("downloads").
struct Library {
  std::string name;                                        // "name", not checked when read
  std::optional<std::string> url;                          // "url": repository base address
  std::optional<std::string> md5;                          // "md5"
  std::optional<std::string> sha1;                         // "sha1"
  std::optional<std::string> sha256;                       // "sha256"
  std::optional<std::string> sha512;                       // "sha512"
  std::optional<std::int64_t> size;                        // "size" (a negative value is accepted)
  std::optional<metadata::version_json::LibraryDownloads> downloads;  // "downloads"

  friend bool operator==(const Library&, const Library&) = default;
};
MIRVANE_JSON_RECORD(Library)

// Record "CustomMeta": a loader profile in the vocabulary of the game's version profile. The
// merges use main_class, arguments and libraries; the other members must still be there.
struct CustomMeta {
  std::string id;                    // "id"
  std::string inherits_from;         // "inheritsFrom"
  std::string release_time;          // "releaseTime"
  std::string time;                  // "time"
  std::optional<std::string> type;   // "type", free text
  std::string main_class;            // "mainClass"
  Arguments arguments;               // "arguments"
  std::vector<Library> libraries;    // "libraries", in file order

  friend bool operator==(const CustomMeta&, const CustomMeta&) = default;
};
MIRVANE_JSON_RECORD(CustomMeta)

// Record "Installer": a Forge or NeoForge installer's profile: processor variables, install
// steps (processors) and the libraries those steps need.
struct Installer {
  std::optional<std::unordered_map<std::string, metadata::version_json::Data>> data;  // "data"; a repeated name keeps the later
  std::optional<std::vector<metadata::version_json::Processor>> processors;           // "processors", in run order
  std::vector<Library> libraries;                                           // "libraries", required
  std::optional<std::string> mirror_list;                                   // "mirrorList", carried only

  friend bool operator==(const Installer&, const Installer&) = default;
};
MIRVANE_JSON_RECORD(Installer)

// Readers at the reader's position (either form, bytes or text) and compact writers.
inline bool deserialize_custom_meta(json::Reader& r, CustomMeta& out) { return json_read(r, out); }
inline bool deserialize_loader_arguments(json::Reader& r, Arguments& out) { return json_read(r, out); }
inline bool deserialize_loader_library(json::Reader& r, Library& out) { return json_read(r, out); }
inline bool deserialize_installer(json::Reader& r, Installer& out) { return json_read(r, out); }
inline std::string serialize_custom_meta(const CustomMeta& v) { return json::write_json(v); }
inline std::string serialize_loader_arguments(const Arguments& v) { return json::write_json(v); }
inline std::string serialize_loader_library(const Library& v) { return json::write_json(v); }
inline std::string serialize_installer(const Installer& v) { return json::write_json(v); }

// Member index of a library key: "name" 0, "url" 1, "md5" 2, "sha1" 3, "sha256" 4, "sha512" 5,
// "size" 6, "downloads" 7; any other key 8 (its value is skipped).
std::size_t loader_library_field_key(std::string_view key);

// Whole documents: one value, then only white space ("trailing characters" otherwise).
// From downloaded bytes (strings checked for UTF-8): a Fabric or Quilt profile.
json::JsonResult<CustomMeta> parse_custom_meta(std::string_view bytes);
// From the text of a stored copy: an installer's version.json or install_profile.json.
json::JsonResult<CustomMeta> parse_custom_meta_str(std::string_view text);
json::JsonResult<Installer> parse_installer_str(std::string_view text);

// The stored copy at `path` read whole and read as the record. IO with the system's text when it
// cannot be opened or read, or "stream did not contain valid UTF-8"; Json with the reader's
// error text (and position) when it does not read as the record.
ostrel::Result<CustomMeta, MirvaneError> read_custom_meta_file(const std::filesystem::path& path);
ostrel::Result<Installer, MirvaneError> read_installer_file(const std::filesystem::path& path);

}  // namespace mirvane::loader_json
