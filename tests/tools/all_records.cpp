/*
 * Fills the registry that ostrel-record looks kinds up in, pairing one exact name string with each
 * record type. The metadata, loader, modpack, release and auth records are read from JSON text.
 * The front end's settings and account records are read from a parsed value. A KIND given to
 * ostrel-record must match one of these strings exactly.
 */
#include "tests/tools/all_records.h"

#include "mirvane/auth/claims.h"
#include "mirvane/auth/game_login.h"
#include "mirvane/auth/game_profile.h"
#include "mirvane/auth/ms_token.h"
#include "mirvane/auth/xbox_user_token.h"
#include "mirvane/auth/xsts_token.h"
#include "mirvane/loader/listings.h"
#include "mirvane/loader/loader_json.h"
#include "mirvane/metadata/asset_index.h"
#include "mirvane/metadata/java_runtime.h"
#include "mirvane/metadata/natives.h"
#include "mirvane/metadata/version_manifest.h"
#include "mirvane/metadata/version_meta.h"
#include "mirvane/modpack/manifest.h"
#include "mirvane/release/release.h"
#include "src/bridge/front_end_records.h"
#include "src/layout/pointer_file.h"

namespace ostrel::tools {

// One line per record kind: registry.add<Type>("Name") for records read from JSON text, or
// registry.add_from_value<Type>("Name") for records read from a parsed value (command arguments).
void register_all_records(ostrel::testing::RecordRegistry& registry) {
  // These are the version_json kinds. Short names shared with another namespace, such as
  // Downloads, AssetIndex, Library, File and Arguments, carry their namespace so every name stays
  // distinct for the lookup.
  registry.add<mirvane::metadata::version_json::Extract>("Extract");
  registry.add<mirvane::metadata::version_json::Natives>("Natives");
  // The two front-end records sit among the version kinds; lookup goes by name, so their place in
  // this list does not matter.
  registry.add_from_value<ostrel::bridge::UserSettings>("UserSettings");
  registry.add_from_value<ostrel::bridge::MicrosoftAccount>("MicrosoftAccount");
  // SettingsConfig comes from the layout's pointer file header and is read from JSON text like the
  // library records.
  registry.add<ostrel::layout::SettingsConfig>("SettingsConfig");
  registry.add<mirvane::metadata::version_json::VersionMeta>("VersionMeta");
  registry.add<mirvane::metadata::version_json::Downloads>("version_json::Downloads");
  registry.add<mirvane::metadata::version_json::AssetIndex>("version_json::AssetIndex");
  registry.add<mirvane::metadata::version_json::JavaVersion>("JavaVersion");
  registry.add<mirvane::metadata::version_json::Logging>("Logging");
  registry.add<mirvane::metadata::version_json::LoggingClient>("LoggingClient");
  registry.add<mirvane::metadata::version_json::Library>("version_json::Library");
  registry.add<mirvane::metadata::version_json::LibraryDownloads>("LibraryDownloads");
  registry.add<mirvane::metadata::version_json::File>("version_json::File");
  registry.add<mirvane::metadata::version_json::Classifiers>("Classifiers");
  registry.add<mirvane::metadata::version_json::Arguments>("version_json::Arguments");
  registry.add<mirvane::metadata::version_json::Element>("Element");
  registry.add<mirvane::metadata::version_json::Class>("Class");
  registry.add<mirvane::metadata::version_json::Value>("Value");
  registry.add<mirvane::metadata::version_json::Rule>("Rule");
  registry.add<mirvane::metadata::version_json::Os>("Os");
  registry.add<mirvane::metadata::version_json::Features>("Features");
  registry.add<mirvane::metadata::version_json::Processor>("Processor");
  registry.add<mirvane::metadata::version_json::Data>("Data");
  // The version manifest kinds; VersionManifest and Version are qualified, Latest is not.
  registry.add<mirvane::metadata::version_manifest::VersionManifest>("version_manifest::VersionManifest");
  registry.add<mirvane::metadata::version_manifest::Latest>("Latest");
  registry.add<mirvane::metadata::version_manifest::Version>("version_manifest::Version");
  // The asset index kinds, qualified because version_json also has an AssetIndex and a File.
  registry.add<mirvane::metadata::asset_index::AssetIndex>("asset_index::AssetIndex");
  registry.add<mirvane::metadata::asset_index::File>("asset_index::File");
  // The Java runtime kinds; Version, File and Downloads are qualified to stay apart from the same
  // short names in other namespaces.
  registry.add<mirvane::metadata::java_runtime::JavaRuntimeIndex>("JavaRuntimeIndex");
  registry.add<mirvane::metadata::java_runtime::Gamecore>("Gamecore");
  registry.add<mirvane::metadata::java_runtime::Availability>("Availability");
  registry.add<mirvane::metadata::java_runtime::FileMap>("FileMap");
  registry.add<mirvane::metadata::java_runtime::Version>("java_runtime::Version");
  registry.add<mirvane::metadata::java_runtime::JavaFileManifest>("JavaFileManifest");
  registry.add<mirvane::metadata::java_runtime::File>("java_runtime::File");
  registry.add<mirvane::metadata::java_runtime::Downloads>("java_runtime::Downloads");
  // The loader_json kinds; Arguments, Library and Version are qualified, while CustomMeta,
  // Installer, FabricLoader and QuiltLoader keep their bare names.
  registry.add<mirvane::loader_json::CustomMeta>("CustomMeta");
  registry.add<mirvane::loader_json::Arguments>("loader_json::Arguments");
  registry.add<mirvane::loader_json::Library>("loader_json::Library");
  registry.add<mirvane::loader_json::Installer>("Installer");
  registry.add<mirvane::loader_json::FabricLoader>("FabricLoader");
  registry.add<mirvane::loader_json::QuiltLoader>("QuiltLoader");
  registry.add<mirvane::loader_json::Version>("loader_json::Version");
  // The modpack manifest and its file entries.
  registry.add<mirvane::modpack::Manifest>("Manifest");
  registry.add<mirvane::modpack::FileEntry>("FileEntry");
  registry.add<mirvane::release::GitHubRelease>("GitHubRelease");
  registry.add<mirvane::release::ReleaseAsset>("ReleaseAsset");
  // The auth kinds, each under its bare type name.
  registry.add<mirvane::auth::MSToken>("MSToken");
  registry.add<mirvane::auth::XboxToken>("XboxToken");
  registry.add<mirvane::auth::XstsToken>("XstsToken");
  registry.add<mirvane::auth::DisplayClaims>("DisplayClaims");
  registry.add<mirvane::auth::Xui>("Xui");
  registry.add<mirvane::auth::MinecraftResponse>("MinecraftResponse");
  registry.add<mirvane::auth::UserProfile>("UserProfile");
  registry.add<mirvane::auth::Skin>("Skin");
  registry.add<mirvane::auth::Cape>("Cape");
  registry.add<mirvane::auth::MCJWTDecoded>("MCJWTDecoded");
}

}  // namespace ostrel::tools
