// Library records of a version profile: the library entry, its download block, the
// per-system native-library jars and the downloadable file record they share.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/json/json.h"
#include "mirvane/metadata/natives.h"
#include "mirvane/metadata/rules.h"

namespace mirvane::metadata::version_json {

// Record "File": one downloadable file. `path` lies below the libraries folder (Maven layout,
// '/' separators) or is a full local path; it is written as null when absent.
struct File {
  std::string sha1;                 // "sha1", may be empty
  std::int64_t size = 0;            // "size"
  std::string url;                  // "url"
  std::optional<std::string> path;  // "path"

  friend bool operator==(const File&, const File&) = default;
};
MIRVANE_JSON_RECORD(File)

// Record "Classifiers": the native-library jar per operating-system key, each left out when
// absent.
struct Classifiers {
  std::optional<File> natives_linux;    // "natives-linux"
  std::optional<File> natives_osx;      // "natives-osx"
  std::optional<File> natives_macos;    // "natives-macos"
  std::optional<File> natives_windows;  // "natives-windows"

  // The jar for a classifier key such as "natives-linux" (a host's native classifier), or
  // nullptr when the key names no member or the member is absent.
  const File* find(std::string_view classifier) const;

  friend bool operator==(const Classifiers&, const Classifiers&) = default;
};
MIRVANE_JSON_RECORD(Classifiers)

// Record "LibraryDownloads": the library's own jar and its native-library jars, each left out
// when absent.
struct LibraryDownloads {
  std::optional<File> artifact;            // "artifact"
  std::optional<Classifiers> classifiers;  // "classifiers"

  friend bool operator==(const LibraryDownloads&, const LibraryDownloads&) = default;
};
MIRVANE_JSON_RECORD(LibraryDownloads)

// Record "Library": one entry of a profile's library list.
struct Library {
  std::optional<LibraryDownloads> downloads;  // "downloads", written as null when absent
  std::string name;                           // "name", the Maven coordinate
  std::optional<std::vector<Rule>> rules;     // "rules", left out when absent ([] stays [])
  std::optional<Extract> extract;             // "extract", left out when absent
  std::optional<Natives> natives;             // "natives", left out when absent
  bool skip_args = false;                     // "skip_args": downloaded, kept off the class path

  friend bool operator==(const Library&, const Library&) = default;
};
MIRVANE_JSON_RECORD(Library)

// Readers at the reader's position (object or array form, from bytes or text) and compact
// writers.
inline bool deserialize_library(json::Reader& r, Library& out) { return json_read(r, out); }
inline bool deserialize_library_downloads(json::Reader& r, LibraryDownloads& out) { return json_read(r, out); }
inline bool deserialize_file(json::Reader& r, File& out) { return json_read(r, out); }
inline bool deserialize_classifiers(json::Reader& r, Classifiers& out) { return json_read(r, out); }
inline std::string serialize_library(const Library& v) { return json::write_json(v); }
inline std::string serialize_library_downloads(const LibraryDownloads& v) { return json::write_json(v); }
inline std::string serialize_file(const File& v) { return json::write_json(v); }
inline std::string serialize_classifiers(const Classifiers& v) { return json::write_json(v); }

// Member index of a library key: "downloads" 0, "name" 1, "rules" 2, "extract" 3, "natives" 4,
// "skip_args" 5; any other key 6 (its value is skipped).
std::size_t library_field_key(std::string_view key);

}  // namespace mirvane::metadata::version_json
