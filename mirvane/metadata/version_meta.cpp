/*
 * Binds a version profile's records to their JSON keys. It reads a profile from bytes or from text
 * and writes it back compactly; reading and writing use the same definitions.
 * version_meta_field_key reports a key's position in the VersionMeta shape. A loader profile's
 * processors and data are optional members, so vanilla profiles without them still parse.
 */
#include "mirvane/metadata/version_meta.h"

#include "mirvane/json/record.h"

namespace mirvane::metadata::version_json {

// Used only when a "javaVersion" object is present without "component". When "javaVersion" is
// missing entirely, the member stays absent and no component is filled in.
std::string default_java_component() { return "jre-legacy"; }

// The client and server jars are required; the mappings files are optional.
MIRVANE_JSON_RECORD_DEFINE(Downloads, "Downloads",
                           required("client", &Downloads::client),
                           optional("client_mappings", &Downloads::client_mappings),
                           required("server", &Downloads::server),
                           optional("server_mappings", &Downloads::server_mappings))

MIRVANE_JSON_RECORD_DEFINE(AssetIndex, "AssetIndex",
                           required("id", &AssetIndex::id),
                           required("sha1", &AssetIndex::sha1),
                           required("size", &AssetIndex::size),
                           optional("totalSize", &AssetIndex::total_size),
                           required("url", &AssetIndex::url))

MIRVANE_JSON_RECORD_DEFINE(JavaVersion, "JavaVersion",
                           defaulted("component", &JavaVersion::component, default_java_component()),
                           required("majorVersion", &JavaVersion::major_version))

MIRVANE_JSON_RECORD_DEFINE(LoggingClient, "LoggingClient",
                           required("argument", &LoggingClient::argument),
                           required("file", &LoggingClient::file),
                           required("type", &LoggingClient::type))

MIRVANE_JSON_RECORD_DEFINE(Logging, "Logging", required("client", &Logging::client))

MIRVANE_JSON_RECORD_DEFINE(VersionMeta, "VersionMeta",
                           optional("arguments", &VersionMeta::arguments),
                           required("assetIndex", &VersionMeta::asset_index),
                           required("assets", &VersionMeta::assets),
                           optional("complianceLevel", &VersionMeta::compliance_level),
                           required("downloads", &VersionMeta::downloads),
                           required("id", &VersionMeta::id),
                           optional("javaVersion", &VersionMeta::java_version),
                           required("libraries", &VersionMeta::libraries),
                           optional("logging", &VersionMeta::logging),
                           required("mainClass", &VersionMeta::main_class),
                           optional("minimumLauncherVersion", &VersionMeta::minimum_launcher_version),
                           optional("minecraftArguments", &VersionMeta::minecraft_arguments),
                           required("releaseTime", &VersionMeta::release_time),
                           required("time", &VersionMeta::time),
                           required("type", &VersionMeta::type),
                           optional("processors", &VersionMeta::processors),
                           optional("data", &VersionMeta::data, write_null))

std::size_t version_meta_field_key(std::string_view key) {
  // Positions follow the order of the VersionMeta definition above, which has 17 entries. For
  // example, "assets" gives 2, "mainClass" gives 9 and any unlisted key gives 17.
  return mirvane_json_record_of(static_cast<const VersionMeta*>(nullptr)).shape().index_of(key);
}

json::JsonResult<VersionMeta> parse_version_meta(std::string_view bytes) {
  // A missing required key such as "mainClass" or "libraries" makes the whole parse fail.
  return json::parse_json<VersionMeta>(bytes);
}

json::JsonResult<VersionMeta> parse_version_meta_str(std::string_view text) {
  // This is the text counterpart of parse_version_meta, for a profile already held as a string.
  // Both fill the same record definition.
  return json::parse_json_text<VersionMeta>(text);
}

// Writes with the same definition used for reading, so "data" is emitted as null when absent while
// the other optional members are left out.
std::string serialize_version_meta(const VersionMeta& meta) { return json::write_json(meta); }

}  // namespace mirvane::metadata::version_json
