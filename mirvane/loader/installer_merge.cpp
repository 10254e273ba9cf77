/*
 * Builds a Forge-style profile from an installer jar. merge_installer names the files, reads the
 * two cached documents or takes them from the jar, and unpacks data files and the Maven tree into
 * the libraries folder. merge_installer_documents then folds everything into the vanilla profile.
 * Within one merge the jar is fetched lazily and at most once after success, so cached documents
 * spare the fetch until the data files need it. A single seen-name set makes the first library of
 * a name win across version.json and install_profile.json.
 */
#include "mirvane/loader/installer_merge.h"

#include <algorithm>
#include <iterator>

#include "mirvane/archive/jar.h"
#include "mirvane/core/maven.h"
#include "mirvane/install/config.h"
#include "platform/checked_join.h"
#include "platform/fs.h"
#include "platform/temp_names.h"
#include "platform/utf8.h"

namespace mirvane::loader {

namespace fs = std::filesystem;

namespace {

// The second ':'-separated field of a Maven name, or nothing when the name has no ':'.
std::optional<std::string_view> artifact_id(std::string_view name) {
  // Example: net.minecraftforge:forge:1.20.1 gives forge. g:a gives a, because find on a rest
  // without ':' returns npos and substr then takes all of it. A name with no ':' gives nothing.
  const std::size_t first = name.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = name.substr(first + 1);
  return rest.substr(0, rest.find(':'));
}

// Lossy UTF-8 keeps processor variables as text whatever bytes the platform path holds.
std::string path_text(const fs::path& p) { return ostrel::utf8_lossy(p.string()); }

MirvaneError escape_error(const std::string& join_error) { return MirvaneError::io(join_error); }

template <class T>
void append_all(std::vector<T>& to, std::vector<T>&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

bool is_not_replaced_by_loader(std::span<const loader_json::Library> loader_libraries,
                               const metadata::version_json::Library& library) {
  const auto id = artifact_id(library.name);
  // This compares two optionals: names without ':' compare equal, so such a loader library removes
  // every vanilla library whose name also lacks ':'.
  return std::none_of(loader_libraries.begin(), loader_libraries.end(),
                      [&](const loader_json::Library& l) { return artifact_id(l.name) == id; });
}

std::optional<metadata::version_json::Library> map_installer_library(std::unordered_set<std::string>& seen,
                                                           const fs::path& libraries_dir, bool skip_args,
                                                           loader_json::Library library) {
  if (!seen.insert(library.name).second) return std::nullopt;
  // A pointer into `library`'s own downloads; the fallbacks read it before `library.name` is moved
  // out at the end.
  const metadata::version_json::File* artifact =
      library.downloads && library.downloads->artifact ? &*library.downloads->artifact : nullptr;

  metadata::version_json::File file;
  if (library.url) {
    auto path = maven_name_to_path(library.name);
    if (!path) return std::nullopt;
    file.url = *library.url + "/" + *path;
    file.path = std::move(*path);
  } else {
    if (!artifact || !artifact->path) return std::nullopt;
    file.url = artifact->url;
    file.path = *artifact->path;
  }
  // This is only a check: the joined path is discarded and `file.path` stays relative.
  if (!ostrel::checked_join(libraries_dir, *file.path)) return std::nullopt;
  // The library's own fields outrank the artifact's, and the artifact's outrank the empty
  // defaults.
  file.sha1 = library.sha1 ? *library.sha1 : artifact ? artifact->sha1 : std::string();
  file.size = library.size ? *library.size : artifact ? artifact->size : 0;

  metadata::version_json::Library out;
  out.name = std::move(library.name);
  out.downloads = metadata::version_json::LibraryDownloads{std::move(file), std::nullopt};
  out.skip_args = skip_args;
  return out;
}

DataMap processor_variables(const fs::path& root, std::string_view version_id, std::string_view vanilla_id,
                            const std::optional<DataMap>& installer_data) {
  const std::string id(version_id);
  DataMap data;
  // insert_or_assign rather than insert, so installer entries added afterwards overwrite these
  // fixed ones of the same name.
  data.insert_or_assign("SIDE", metadata::version_json::Data{"client", ""});
  data.insert_or_assign("MINECRAFT_VERSION", metadata::version_json::Data{std::string(vanilla_id), ""});
  data.insert_or_assign("ROOT", metadata::version_json::Data{path_text(root), ""});
  data.insert_or_assign("LIBRARY_DIR", metadata::version_json::Data{path_text(root / "libraries"), ""});
  // Example: root /g and id 1.20.1-47.2.0 give /g/versions/1.20.1-47.2.0/1.20.1-47.2.0.jar.
  data.insert_or_assign("MINECRAFT_JAR", metadata::version_json::Data{path_text(root / "versions" / id / (id + ".jar")), ""});
  if (installer_data) {
    for (const auto& [key, value] : *installer_data) data.insert_or_assign(key, value);
  }
  return data;
}

metadata::version_json::VersionMeta merge_installer_documents(metadata::version_json::VersionMeta profile, loader_json::Installer installer,
                                                    loader_json::CustomMeta version, const fs::path& root,
                                                    std::string_view version_id) {
  // profile.id is read while the profile is still vanilla, so MINECRAFT_VERSION is the game's id.
  // installer.data is only read here; the processors are moved out next.
  profile.data = processor_variables(root, version_id, profile.id, installer.data);
  profile.processors = std::move(installer.processors);

  // Filtering must come before appending: afterwards the loader's own libraries would match
  // themselves by artifact id and be erased.
  std::erase_if(profile.libraries,
                [&](const metadata::version_json::Library& lib) { return !is_not_replaced_by_loader(version.libraries, lib); });
  const fs::path libraries_dir = root / "libraries";
  // One set serves both loops, so version.json's library of a name wins and the installer's copy
  // is skipped.
  std::unordered_set<std::string> seen;
  for (auto& lib : version.libraries) {
    if (auto mapped = map_installer_library(seen, libraries_dir, false, std::move(lib)))
      profile.libraries.push_back(std::move(*mapped));
  }
  for (auto& lib : installer.libraries) {
    if (auto mapped = map_installer_library(seen, libraries_dir, true, std::move(lib)))
      profile.libraries.push_back(std::move(*mapped));
  }

  // Without vanilla arguments the loader's jvm and game entries are dropped; the member is not
  // created.
  if (profile.arguments) {
    if (version.arguments.jvm) append_all(profile.arguments->jvm, std::move(*version.arguments.jvm));
    if (version.arguments.game) append_all(profile.arguments->game, std::move(*version.arguments.game));
  }
  profile.main_class = std::move(version.main_class);
  return profile;
}

ostrel::Result<void, MirvaneError> extract_installer_data_files(const InstallerFlavor& flavor, const fs::path& jar,
                                                                const fs::path& libraries_dir,
                                                                std::string_view game_version,
                                                                loader_json::Installer& installer) {
  if (!installer.data) return {};
  for (auto& [key, value] : *installer.data) {
    // Only values naming a jar entry are extracted. Empty, literal and bracketed values pass
    // unchanged, so a second run over the same installer copies nothing.
    if (value.client.empty() || value.client.front() != '/') continue;
    const std::string entry = value.client.substr(1);
    const std::size_t slash = entry.rfind('/');
    // Example: /data/client.lzma gives entry data/client.lzma, name client and extension lzma;
    // a.b.c gives a and c; x, without a dot, gives x and x.
    const std::string file_name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    const std::size_t first_dot = file_name.find('.');
    const std::size_t last_dot = file_name.rfind('.');
    const std::string name = first_dot == std::string::npos ? file_name : file_name.substr(0, first_dot);
    const std::string extension = last_dot == std::string::npos ? file_name : file_name.substr(last_dot + 1);
    // With game version 1.20.1 this reads {extracts}:1.20.1:client@lzma.
    const std::string coordinate =
        std::string(flavor.extracts) + ":" + std::string(game_version) + ":" + name + "@" + extension;

    auto relative = maven_name_to_path(coordinate);
    if (!relative) return ostrel::fail(std::move(relative).error());
    auto destination = ostrel::checked_join(libraries_dir, *relative);
    if (!destination) return ostrel::fail(escape_error(destination.error()));
    if (auto copied = archive::read_jar_entry(jar, entry, *destination); !copied) return copied;
    // Rewritten in place, so the merged data map refers to the extracted file by its coordinate.
    value.client = "[" + coordinate + "]";
  }
  return {};
}

ostrel::Result<InstallerFiles, MirvaneError> installer_files(const InstallerFlavor& flavor,
                                                             std::string_view loader_version,
                                                             const install::Config& config,
                                                             const fs::path& temp_folder) {
  InstallerFiles files;
  // Example: version 1.20.1 and loader 47.2.0 give 1.20.1-47.2.0 unless version_name is set.
  files.version_id = config.version_name ? *config.version_name : config.version + "-" + std::string(loader_version);
  const std::string& id = files.version_id;
  // The id is joined as one name; an id that would leave the profiles folder ends the merge with
  // IO before any folder is used.
  auto folder = ostrel::checked_join(config.root_dir / std::string(flavor.cache_folder) / "profiles", id);
  if (!folder) return ostrel::fail(escape_error(folder.error()));
  auto installer_json = ostrel::checked_join(*folder, "installer-" + id + ".json");
  if (!installer_json) return ostrel::fail(escape_error(installer_json.error()));
  auto version_json = ostrel::checked_join(*folder, "version-" + id + ".json");
  if (!version_json) return ostrel::fail(escape_error(version_json.error()));
  // The jar sits in the shared temporary folder; the flavour prefix keeps Forge and NeoForge jars
  // of the same id apart.
  auto jar = ostrel::checked_join(temp_folder, std::string(flavor.jar_prefix) + id + ".jar");
  if (!jar) return ostrel::fail(escape_error(jar.error()));
  files.installer_json = std::move(*installer_json);
  files.version_json = std::move(*version_json);
  files.jar = std::move(*jar);
  return files;
}

install::MergeResult merge_installer(const InstallerFlavor& flavor, std::string_view loader_version,
                            const install::Config& config, metadata::version_json::VersionMeta vanilla,
                            install::GameEventEmitter* emitter, const fs::path& temp_folder,
                            const InstallerDownloadOptions& download) {
  auto files = installer_files(flavor, loader_version, config, temp_folder);
  if (!files) return ostrel::fail(std::move(files).error());
  // No temporary-name filter is passed here, unlike the jar folder, so every leftover temporary in
  // this id's profiles folder is removed.
  ostrel::remove_leftover_temporaries(files->installer_json.parent_path(), ostrel::Depth::Here);
  // Forge addresses the installer by version id, NeoForge by loader version.
  const std::string url = installer_url(flavor, config.endpoints,
                                        flavor.installer_by_version_id ? files->version_id : std::string(loader_version));

  // The jar is fetched and verified at most once per merge, and always before its data is used.
  bool jar_ready = false;
  auto ensure_jar = [&]() -> ostrel::Result<void, MirvaneError> {
    if (jar_ready) return {};
    auto r = ensure_installer_jar(url, files->jar, emitter, config.client, download);
    if (r) jar_ready = true;
    return r;
  };
  // A stored copy that is missing or does not read is taken from the jar again, once; a copy
  // that still does not read fails with its file named.
  auto cached = [&]<class T>(const fs::path& copy, std::string_view entry,
                             ostrel::Result<T, MirvaneError> (*read)(const fs::path&)) -> ostrel::Result<T, MirvaneError> {
    // A missing file, a directory or a copy that fails to read all fall through to re-extraction,
    // which overwrites the copy.
    if (auto meta = ostrel::file_metadata(copy); meta && meta->is_file) {
      if (auto stored = read(copy)) return stored;
    }
    if (auto r = ensure_jar(); !r) return ostrel::fail(std::move(r).error());
    if (auto r = archive::read_jar_entry(files->jar, entry, copy); !r) return ostrel::fail(std::move(r).error());
    auto taken = read(copy);
    // The reader's error kind is kept; only the cached file's path is prefixed to its text.
    if (!taken) return ostrel::fail(MirvaneError(taken.error().kind(), copy.string() + ": " + taken.error().text()));
    return taken;
  };

  // install_profile.json comes first; if it fails, version.json is never read.
  auto installer = cached(files->installer_json, "install_profile.json", &loader_json::read_installer_file);
  if (!installer) return ostrel::fail(std::move(installer).error());
  auto version = cached(files->version_json, "version.json", &loader_json::read_custom_meta_file);
  if (!version) return ostrel::fail(std::move(version).error());

  // Needed even when both documents came from the cache, because the data files and the Maven tree
  // come from the jar.
  if (auto r = ensure_jar(); !r) return ostrel::fail(std::move(r).error());
  const fs::path libraries_dir = config.root_dir / "libraries";
  // config.version, not the vanilla id, goes into the data-file coordinates.
  if (auto r = extract_installer_data_files(flavor, files->jar, libraries_dir, config.version, *installer); !r)
    return ostrel::fail(std::move(r).error());
  // The installer's own Maven tree; a jar without one (or a failing entry) does not fail the merge.
  (void)archive::extract_jar_directory(files->jar, "maven", libraries_dir);

  // installer now holds the rewritten data values, which processor_variables copies into the
  // profile.
  return merge_installer_documents(std::move(vanilla), std::move(*installer), std::move(*version), config.root_dir,
                                   files->version_id);
}

}  // namespace mirvane::loader
