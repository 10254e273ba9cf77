/*
 * Parses the two downloaded Java runtime documents and picks a build for a host. The record
 * definitions below bind each struct member to its JSON key, and both parse functions hand the raw
 * bytes to json::parse_json for the matching type. find_runtime walks the parsed listing in two
 * steps: the host's runtime key first, then the component name. The chosen build's `manifest`
 * FileMap names the document that parse_java_file_manifest reads.
 */
#include "mirvane/metadata/java_runtime.h"

#include "mirvane/json/record.h"

namespace mirvane::metadata::java_runtime {

// Each entry pairs a JSON key with the member it fills; the required/optional choice decides
// whether a missing key is accepted.
MIRVANE_JSON_RECORD_DEFINE(Availability, "Availability",
                           required("group", &Availability::group),
                           required("progress", &Availability::progress))

MIRVANE_JSON_RECORD_DEFINE(FileMap, "FileMap",
                           required("sha1", &FileMap::sha1),
                           required("size", &FileMap::size),
                           required("url", &FileMap::url))

MIRVANE_JSON_RECORD_DEFINE(Version, "Version",
                           required("name", &Version::name),
                           required("released", &Version::released))

MIRVANE_JSON_RECORD_DEFINE(Gamecore, "Gamecore",
                           required("availability", &Gamecore::availability),
                           required("manifest", &Gamecore::manifest),
                           required("version", &Gamecore::version))

MIRVANE_JSON_RECORD_DEFINE(Downloads, "Downloads",
                           optional("lzma", &Downloads::lzma),
                           required("raw", &Downloads::raw))

MIRVANE_JSON_RECORD_DEFINE(File, "File",
                           required("type", &File::type),
                           optional("downloads", &File::downloads),
                           optional("executable", &File::executable),
                           optional("target", &File::target))

MIRVANE_JSON_RECORD_DEFINE(JavaFileManifest, "JavaFileManifest",
                           required("files", &JavaFileManifest::files))

const Gamecore* find_runtime(const JavaRuntimeIndex& index, const ostrel::HostPlatform& host,
                             std::string_view component) {
  // The maps are keyed by std::string with the default hash, so find needs a real std::string and
  // a temporary is built for each lookup.
  auto platform = index.find(std::string(host.runtime_key));
  if (platform == index.end()) return nullptr;
  auto builds = platform->second.find(std::string(component));
  // An empty build list is treated like a missing component, because front() on an empty vector
  // would be undefined.
  if (builds == platform->second.end() || builds->second.empty()) return nullptr;
  // The pointer refers into `index`, so it stays usable only while that index is alive and its
  // vectors are not changed.
  return &builds->second.front();
}

// The result is the nested map type itself, so the platform keys and component names are whatever
// object keys the document holds.
json::JsonResult<JavaRuntimeIndex> parse_java_runtime_index(std::string_view bytes) {
  return json::parse_json<JavaRuntimeIndex>(bytes);
}

json::JsonResult<JavaFileManifest> parse_java_file_manifest(std::string_view bytes) {
  return json::parse_json<JavaFileManifest>(bytes);
}

}  // namespace mirvane::metadata::java_runtime
