// The version profile of one game version (VersionMeta) and its small sub-records, with the
// readers of downloaded bytes and of stored text and the compact writer of the stored profile.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirvane/json/json.h"
#include "mirvane/metadata/arguments.h"
#include "mirvane/metadata/library.h"
#include "mirvane/metadata/processor.h"

namespace mirvane::metadata::version_json {

// Record "Downloads": the client and server jars and their optional mapping files (left out
// when absent).
struct Downloads {
  File client;                          // "client"
  std::optional<File> client_mappings;  // "client_mappings"
  File server;                          // "server"
  std::optional<File> server_mappings;  // "server_mappings"

  friend bool operator==(const Downloads&, const Downloads&) = default;
};
MIRVANE_JSON_RECORD(Downloads)

// Record "AssetIndex": the reference to a profile's asset index file (also the logging
// configuration file). Not the asset index itself (metadata::asset_index::AssetIndex).
struct AssetIndex {
  std::string id;                         // "id": names the stored index file
  std::string sha1;                       // "sha1"
  std::int64_t size = 0;                  // "size"
  std::optional<std::int64_t> total_size;  // "totalSize", left out when absent
  std::string url;                        // "url"

  friend bool operator==(const AssetIndex&, const AssetIndex&) = default;
};
MIRVANE_JSON_RECORD(AssetIndex)

// "jre-legacy": the component of a "javaVersion" object that names none.
std::string default_java_component();

// Record "JavaVersion": the Java runtime component and major version the game needs.
struct JavaVersion {
  std::string component = default_java_component();  // "component", defaulted
  std::int64_t major_version = 0;                     // "majorVersion"

  friend bool operator==(const JavaVersion&, const JavaVersion&) = default;
};
MIRVANE_JSON_RECORD(JavaVersion)

// Record "LoggingClient": the game's logging configuration.
struct LoggingClient {
  std::string argument;  // "argument"
  AssetIndex file;       // "file"
  std::string type;      // "type"

  friend bool operator==(const LoggingClient&, const LoggingClient&) = default;
};
MIRVANE_JSON_RECORD(LoggingClient)

// Record "Logging".
struct Logging {
  LoggingClient client;  // "client"

  friend bool operator==(const Logging&, const Logging&) = default;
};
MIRVANE_JSON_RECORD(Logging)

// Record "VersionMeta": the version profile, 17 members in declaration (and writing) order.
// Absent optional members are left out when written, except `data`, which is written as null.
// Keys that name no member are dropped on reading.
struct VersionMeta {
  std::optional<Arguments> arguments;                // "arguments"
  AssetIndex asset_index;                            // "assetIndex"
  std::string assets;                                // "assets"
  std::optional<std::int64_t> compliance_level;      // "complianceLevel"
  Downloads downloads;                               // "downloads"
  std::string id;                                    // "id"
  std::optional<JavaVersion> java_version;           // "javaVersion"
  std::vector<Library> libraries;                    // "libraries"
  std::optional<Logging> logging;                    // "logging"
  std::string main_class;                            // "mainClass"
  std::optional<std::int64_t> minimum_launcher_version;  // "minimumLauncherVersion"
  std::optional<std::string> minecraft_arguments;    // "minecraftArguments"
  std::string release_time;                          // "releaseTime", text, not parsed
  std::string time;                                  // "time", text, not parsed
  std::string type;                                  // "type", free text
  std::optional<std::vector<Processor>> processors;  // "processors"
  std::optional<std::unordered_map<std::string, Data>> data;  // "data"

  friend bool operator==(const VersionMeta&, const VersionMeta&) = default;
};
MIRVANE_JSON_RECORD(VersionMeta)

// Readers at the reader's position (object or array form, from bytes or text) and compact
// writers of the profile and its sub-records.
inline bool deserialize_version_meta(json::Reader& r, VersionMeta& out) { return json_read(r, out); }
inline bool deserialize_downloads(json::Reader& r, Downloads& out) { return json_read(r, out); }
inline bool deserialize_asset_index_reference(json::Reader& r, AssetIndex& out) { return json_read(r, out); }
inline bool deserialize_java_version(json::Reader& r, JavaVersion& out) { return json_read(r, out); }
inline bool deserialize_logging(json::Reader& r, Logging& out) { return json_read(r, out); }
inline bool deserialize_logging_client(json::Reader& r, LoggingClient& out) { return json_read(r, out); }
inline std::string serialize_downloads(const Downloads& v) { return json::write_json(v); }
inline std::string serialize_asset_index_reference(const AssetIndex& v) { return json::write_json(v); }
inline std::string serialize_java_version(const JavaVersion& v) { return json::write_json(v); }
inline std::string serialize_logging(const Logging& v) { return json::write_json(v); }
inline std::string serialize_logging_client(const LoggingClient& v) { return json::write_json(v); }

// Member index of a profile key (0 to 16 in declaration order), or 17 for any other key.
std::size_t version_meta_field_key(std::string_view key);

// Reads a profile from downloaded bytes (strings checked for UTF-8).
json::JsonResult<VersionMeta> parse_version_meta(std::string_view bytes);
// Reads a profile from the text of a stored profile file; otherwise the same.
json::JsonResult<VersionMeta> parse_version_meta_str(std::string_view text);
// The compact JSON of the stored profile.
std::string serialize_version_meta(const VersionMeta& meta);

}  // namespace mirvane::metadata::version_json
