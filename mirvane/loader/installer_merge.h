// The Forge and NeoForge merge: the installer's two documents kept under the root, its data
// files and Maven tree unpacked into the libraries folder, and the game's vanilla profile merged
// with its libraries, arguments, main class, processor variables and processors.
//
// Files of one merge (id: the version id; root: Config.root_dir):
//   root/{cache folder}/"profiles"/id/"installer-{id}.json"   copy of "install_profile.json", made once
//   root/{cache folder}/"profiles"/id/"version-{id}.json"     copy of "version.json", made once
//   temporary folder/{jar prefix}{id}.jar                      the installer (installer_jar.h)
//   root/"libraries"/...                                       data files and the Maven tree, every merge
// The version id and every name taken from the documents go through the checked join.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "mirvane/core/error.h"
#include "mirvane/loader/installer_jar.h"
#include "mirvane/install/loader.h"
#include "mirvane/loader/loader_json.h"
#include "mirvane/metadata/version_meta.h"
#include "platform/result.h"

namespace mirvane::loader {

// Whether the vanilla `library` stays beside the loader's: it goes when some loader library has
// the same artifact id (the second ':'-separated field; two names without one count as equal).
// Group, version and classifier are not compared. An empty loader list keeps everything.
bool is_not_replaced_by_loader(std::span<const loader_json::Library> loader_libraries,
                               const metadata::version_json::Library& library);

// One loader library as the profile stores it, or nothing. A name already in `seen` gives nothing
// (the name is recorded first, so a library dropped below still keeps a later one of the same
// name out). With "url": the artifact's url is "{url}/{Maven path of the name}" and its path that
// Maven path; a name that is not a coordinate gives nothing. Without: "downloads" must hold an
// artifact with a path, whose url (an empty one too) and path are taken. The artifact's "sha1" and
// "size" are the library's own, else those of its downloads artifact, else "" and 0. The path is
// relative to `libraries_dir`, '/'-separated; one whose place would leave that folder gives
// nothing. No rules, extract or natives; `skip_args` as given.
std::optional<metadata::version_json::Library> map_installer_library(std::unordered_set<std::string>& seen,
                                                           const std::filesystem::path& libraries_dir, bool skip_args,
                                                           loader_json::Library library);

using DataMap = std::unordered_map<std::string, metadata::version_json::Data>;

// The profile's processor variables: "SIDE" "client", "MINECRAFT_VERSION" the vanilla id, "ROOT"
// the root, "LIBRARY_DIR" root/"libraries", "MINECRAFT_JAR" root/"versions"/id/(id + ".jar"), each
// with an empty server value; then every installer entry, replacing a fixed one of the same name.
DataMap processor_variables(const std::filesystem::path& root, std::string_view version_id,
                            std::string_view vanilla_id, const std::optional<DataMap>& installer_data);

// The merge on documents at hand (the installer's data entries already rewritten by
// extract_installer_data_files): "data" from processor_variables, "processors" the installer's
// (none when it has none), the vanilla libraries that is_not_replaced_by_loader keeps against
// version.json's, then version.json's libraries, then the installer's (skip_args set), each
// through map_installer_library with one shared name set; version.json's jvm and game entries
// appended when the vanilla profile has "arguments"; its main class. Everything else stays.
metadata::version_json::VersionMeta merge_installer_documents(metadata::version_json::VersionMeta profile, loader_json::Installer installer,
                                                    loader_json::CustomMeta version, const std::filesystem::path& root,
                                                    std::string_view version_id);

// Each installer data entry whose client value begins with '/' names a jar entry (without that
// '/'). Its file name (after the last '/') gives a name (before the first '.') and an extension
// (after the last '.'; both the whole file name when it has no '.'); the entry is copied to the
// libraries folder at the Maven path of "{extracts}:{game version}:{name}@{extension}" and the
// value becomes that coordinate in square brackets. The first failure ends it; a place that would
// leave the libraries folder is IO "path escapes its folder: ...".
ostrel::Result<void, MirvaneError> extract_installer_data_files(const InstallerFlavor& flavor,
                                                                const std::filesystem::path& jar,
                                                                const std::filesystem::path& libraries_dir,
                                                                std::string_view game_version,
                                                                loader_json::Installer& installer);

// Where one merge keeps its files.
struct InstallerFiles {
  std::string version_id;
  std::filesystem::path installer_json;  // the cached install_profile.json
  std::filesystem::path version_json;    // the cached version.json
  std::filesystem::path jar;             // the installer jar
};
// The version id (Config.version_name, else "{version}-{loader version}") and the paths, below
// `temp_folder` for the jar. IO "path escapes its folder: ..." for an id that leaves its folder.
ostrel::Result<InstallerFiles, MirvaneError> installer_files(const InstallerFlavor& flavor, std::string_view loader_version,
                                                             const install::Config& config,
                                                             const std::filesystem::path& temp_folder);

// The whole merge: the temporaries that killed runs left in the cached documents' folder removed
// (platform/temp_names.h); each cached document read when it is a file that reads, otherwise
// taken from the installer jar (fetched and verified first) and read (a copy that then does not
// read fails with its kind and "{file}: {reader's text}"); the jar made sure of before the data
// files; the data files; the Maven tree "maven" unpacked into the libraries folder (its failure
// ignored); then merge_installer_documents. Errors of the steps pass unchanged.
install::MergeResult merge_installer(const InstallerFlavor& flavor, std::string_view loader_version,
                            const install::Config& config, metadata::version_json::VersionMeta vanilla,
                            install::GameEventEmitter* emitter, const std::filesystem::path& temp_folder,
                            const InstallerDownloadOptions& download = {});

}  // namespace mirvane::loader
