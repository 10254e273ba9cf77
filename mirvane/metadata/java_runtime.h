// The Java runtime listing (builds per platform key and component) and the file manifest of one
// runtime build. Only read, from downloaded bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirvane/json/json.h"
#include "platform/host_platform.h"

namespace mirvane::metadata::java_runtime {

// Record "Availability": carried, not interpreted.
struct Availability {
  std::uint32_t group = 0;     // "group"
  std::uint16_t progress = 0;  // "progress"

  friend bool operator==(const Availability&, const Availability&) = default;
};
MIRVANE_JSON_RECORD(Availability)

// Record "FileMap": a download reference.
struct FileMap {
  std::string sha1;        // "sha1"
  std::uint64_t size = 0;  // "size"
  std::string url;         // "url"

  friend bool operator==(const FileMap&, const FileMap&) = default;
};
MIRVANE_JSON_RECORD(FileMap)

// Record "Version": a build's version name and release time.
struct Version {
  std::string name;      // "name"
  std::string released;  // "released", text

  friend bool operator==(const Version&, const Version&) = default;
};
MIRVANE_JSON_RECORD(Version)

// Record "Gamecore": one runtime build.
struct Gamecore {
  Availability availability;  // "availability"
  FileMap manifest;           // "manifest": where the build's JavaFileManifest lies
  Version version;            // "version"

  friend bool operator==(const Gamecore&, const Gamecore&) = default;
};
MIRVANE_JSON_RECORD(Gamecore)

// The listing: platform key -> component name -> builds in document order.
using JavaRuntimeIndex =
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<Gamecore>>>;

// The first build of `component` under the host's runtime key, or nullptr when the key, the
// component or a build is missing.
const Gamecore* find_runtime(const JavaRuntimeIndex& index, const ostrel::HostPlatform& host,
                             std::string_view component);

// Record "Downloads": the two forms of one runtime file.
struct Downloads {
  std::optional<FileMap> lzma;  // "lzma"
  FileMap raw;                  // "raw"

  friend bool operator==(const Downloads&, const Downloads&) = default;
};
MIRVANE_JSON_RECORD(Downloads)

// Record "File": one entry of a runtime (file, directory or link; free text).
struct File {
  std::string type;                    // "type"
  std::optional<Downloads> downloads;  // "downloads": entries without it are not downloaded
  std::optional<bool> executable;      // "executable"
  std::optional<std::string> target;   // "target"

  friend bool operator==(const File&, const File&) = default;
};
MIRVANE_JSON_RECORD(File)

// Record "JavaFileManifest": relative path ('/' separators) -> entry.
struct JavaFileManifest {
  std::unordered_map<std::string, File> files;  // "files"

  friend bool operator==(const JavaFileManifest&, const JavaFileManifest&) = default;
};
MIRVANE_JSON_RECORD(JavaFileManifest)

json::JsonResult<JavaRuntimeIndex> parse_java_runtime_index(std::string_view bytes);
json::JsonResult<JavaFileManifest> parse_java_file_manifest(std::string_view bytes);

}  // namespace mirvane::metadata::java_runtime
