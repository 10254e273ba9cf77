/*
 * Merges a loader's launch profile from a Fabric-style metadata service into the vanilla profile.
 * merge_metadata_profile fetches the loader and game version lists, checks that both requested
 * versions are listed, fetches the profile for that pair and hands it to fold_launch_profile. That
 * function removes replaced vanilla libraries, adds the loader's libraries as downloadable
 * artifacts, appends its arguments and takes its main class. The template is instantiated here for
 * the Fabric and Quilt loader lists.
 */
#include "mirvane/loader/fabric_like.h"

#include <algorithm>
#include <iterator>

#include "mirvane/core/maven.h"
#include "mirvane/install/config.h"
#include "mirvane/install/fetch.h"
#include "mirvane/loader/installer_merge.h"
#include "mirvane/loader/listings.h"
#include "platform/checked_join.h"
#include "platform/percent.h"

namespace mirvane::loader {

namespace {

template <class T>
void append_all(std::vector<T>& to, std::vector<T>&& from) {
  // Elements are moved rather than copied and keep their order after the existing ones.
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

std::string encode_path_segment(std::string_view text) {
  // True only for non-empty text made of dots alone, such as "." or "..". That case is passed to
  // percent_encode as its flag.
  const bool dots_only = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
  return ostrel::percent_encode(text, dots_only);
}

std::string launch_profile_url(std::string_view base, std::string_view game_version, std::string_view loader_version) {
  // Both versions are encoded as single path segments: with base B, game g and loader l the result
  // is "Bversions/loader/g/l/profile/json". The base ends with a slash, as fabric_meta_url's does.
  return std::string(base) + "versions/loader/" + encode_path_segment(game_version) + "/" +
         encode_path_segment(loader_version) + "/profile/json";
}

std::optional<metadata::version_json::Library> map_fabric_library(const std::filesystem::path& libraries_dir,
                                                        loader_json::Library library) {
  auto path = maven_name_to_path(library.name);
  // A library is dropped, not failed on, when its Maven name gives no path, when it has no
  // repository URL, or when checked_join refuses to place the path under libraries_dir.
  if (!path) return std::nullopt;
  if (!library.url) return std::nullopt;
  if (!ostrel::checked_join(libraries_dir, *path)) return std::nullopt;

  metadata::version_json::File artifact;
  const std::string& base = *library.url;
  // A slash is added only when the base lacks one: bases "r/" and "r" with path "a/b.jar" both
  // give "r/a/b.jar".
  artifact.url = base + (!base.empty() && base.back() == '/' ? "" : "/") + *path;
  artifact.path = std::move(*path);
  // A missing checksum becomes an empty string, and a missing size becomes 0.
  artifact.sha1 = library.sha1 ? std::move(*library.sha1) : std::string();
  artifact.size = library.size.value_or(0);

  metadata::version_json::Library out;
  out.name = std::move(library.name);
  // Only the artifact is set; there are no classifier downloads.
  out.downloads = metadata::version_json::LibraryDownloads{std::move(artifact), std::nullopt};
  // skip_args false keeps the library on the class path in library_classpath_entry.
  out.skip_args = false;
  return out;
}

metadata::version_json::VersionMeta fold_launch_profile(metadata::version_json::VersionMeta vanilla, loader_json::CustomMeta profile,
                                              const std::filesystem::path& libraries_dir) {
  // Vanilla libraries that is_not_replaced_by_loader reports as replaced are removed first, so the
  // loader's libraries come after the remaining vanilla ones.
  std::erase_if(vanilla.libraries, [&](const metadata::version_json::Library& lib) {
    return !is_not_replaced_by_loader(profile.libraries, lib);
  });
  for (auto& lib : profile.libraries) {
    if (auto mapped = map_fabric_library(libraries_dir, std::move(lib))) vanilla.libraries.push_back(std::move(*mapped));
  }
  // Loader arguments are appended only to a profile that already has an "arguments" object. A
  // legacy profile gets only the loader's libraries and main class.
  if (vanilla.arguments) {
    if (profile.arguments.jvm) append_all(vanilla.arguments->jvm, std::move(*profile.arguments.jvm));
    if (profile.arguments.game) append_all(vanilla.arguments->game, std::move(*profile.arguments.game));
  }
  vanilla.main_class = std::move(profile.main_class);
  return vanilla;
}

template <class LoaderEntry>
install::MergeResult merge_metadata_profile(const MetadataService& service,
                                   json::JsonResult<std::vector<LoaderEntry>> (*parse_loader_list)(std::string_view),
                                   std::string_view loader_version, const install::Config& config,
                                   metadata::version_json::VersionMeta vanilla) {
  // Both lists are fetched before either is searched, so a failed fetch of either list ends the
  // merge before any version check.
  auto loaders = install::fetch_json(service.base_url + "versions/loader", config.client, parse_loader_list);
  if (!loaders) return ostrel::fail(std::move(loaders).error());
  auto games = install::fetch_json(service.base_url + "versions/game", config.client,
                                   &loader_json::parse_game_version_list);
  if (!games) return ostrel::fail(std::move(games).error());

  const auto loader = std::find_if(loaders->begin(), loaders->end(),
                                   [&](const LoaderEntry& e) { return e.version == loader_version; });
  // The loader version is checked first, so when both versions are unlisted the error names the
  // loader.
  if (loader == loaders->end()) return ostrel::fail(MirvaneError::unknown_version(service.loader_name));
  const auto game = std::find_if(games->begin(), games->end(),
                                 [&](const loader_json::Version& e) { return e.version == vanilla.id; });
  if (game == games->end()) return ostrel::fail(MirvaneError::unknown_version(service.game_name));

  // The URL uses the listed entries' version strings, which equal the requested ones.
  auto profile = install::fetch_json(launch_profile_url(service.base_url, game->version, loader->version),
                                     config.client, &loader_json::parse_custom_meta);
  if (!profile) return ostrel::fail(std::move(profile).error());
  // Loader libraries resolve under root_dir/libraries, the same directory build_classpath uses.
  return fold_launch_profile(std::move(vanilla), std::move(*profile), config.root_dir / "libraries");
}

// The template is defined in this file, so each loader list type it is used with needs an explicit
// instantiation here.
template install::MergeResult merge_metadata_profile<loader_json::FabricLoader>(
    const MetadataService&, json::JsonResult<std::vector<loader_json::FabricLoader>> (*)(std::string_view),
    std::string_view, const install::Config&, metadata::version_json::VersionMeta);
template install::MergeResult merge_metadata_profile<loader_json::QuiltLoader>(
    const MetadataService&, json::JsonResult<std::vector<loader_json::QuiltLoader>> (*)(std::string_view),
    std::string_view, const install::Config&, metadata::version_json::VersionMeta);

}  // namespace mirvane::loader
