// The merge that Fabric and Quilt share: three GET requests to the loader's metadata service
// (the loader list, the game version list, the launch profile of the chosen pair), the two
// look-ups, and the fold of the launch profile into the game's vanilla profile: the vanilla
// libraries the loader replaces removed, the loader's libraries appended as Maven downloads, its
// JVM and game arguments appended, its main class taken. Nothing is written, emitted or cached.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/json/json.h"
#include "mirvane/install/loader.h"
#include "mirvane/loader/loader_json.h"
#include "mirvane/metadata/version_meta.h"

namespace mirvane::loader {

// What tells the two metadata services apart.
struct MetadataService {
  std::string base_url;     // the versioned base, ending in "/": "{endpoint}/v2/" or "{endpoint}/v3/"
  std::string loader_name;  // payload of UnknownVersion for an unlisted loader version ("Fabric Loader")
  std::string game_name;    // payload of UnknownVersion for an unlisted game version ("Fabric")
};

// `text` as one URL path segment: ASCII letters, digits, "-", ".", "_" and "~" stay, every other
// byte becomes "%" and two upper-case hex digits; a segment of dots only ("." or "..") has its
// dots encoded too, so that it stays a name and never climbs the path.
std::string encode_path_segment(std::string_view text);

// `base` + "versions/loader/" + game + "/" + loader + "/profile/json", the two version texts
// encoded as path segments.
std::string launch_profile_url(std::string_view base, std::string_view game_version, std::string_view loader_version);

// One launch-profile library as the version profile stores it, or nothing (left out silently):
// a name that is not a Maven coordinate, a library without "url", and a name whose Maven path
// would leave `libraries_dir` (checked join) give nothing. Otherwise: the name; "downloads" with
// only an artifact {"path": the Maven path (relative, '/'-separated), "url": the library's url
// and that path joined by one "/" (none added after a url ending in "/"), "sha1": the library's
// or "", "size": the library's or 0}; no rules, extract or natives; skip_args false. The
// library's own "downloads" plays no part.
std::optional<metadata::version_json::Library> map_fabric_library(const std::filesystem::path& libraries_dir,
                                                        loader_json::Library library);

// The fold, on documents at hand: the vanilla libraries that is_not_replaced_by_loader keeps
// against all the profile's libraries (also those left out below), in order; then each profile
// library through map_fabric_library, in order, duplicates kept; when the vanilla profile has
// "arguments", the profile's jvm entries (when present) appended to its jvm list and then its
// game entries (when present) to its game list (otherwise they are dropped); the profile's main
// class. Every other member of `vanilla` stays as it is.
metadata::version_json::VersionMeta fold_launch_profile(metadata::version_json::VersionMeta vanilla, loader_json::CustomMeta profile,
                                              const std::filesystem::path& libraries_dir);

// The whole merge for `loader_version`, in this order, the first failure ending it:
//   1. GET base "versions/loader", read with `parse_loader_list`;
//   2. GET base "versions/game", read as game versions;
//   3. the first loader entry whose version equals `loader_version` byte for byte, else
//      UnknownVersion(loader_name) (the game list is then not searched);
//   4. the first game entry whose version equals the vanilla profile's id (not Config.version),
//      else UnknownVersion(game_name);
//   5. GET launch_profile_url(base, game entry's version, loader entry's version), read as a
//      CustomMeta;
//   6. fold_launch_profile with root_dir/"libraries".
// Requests go through install::fetch_json with Config.client (no status check: a body that does
// not read is Http "error decoding response body"; one that cannot be sent is Http
// "error sending request for url (...)").
// Defined for loader_json::FabricLoader and loader_json::QuiltLoader.
template <class LoaderEntry>
install::MergeResult merge_metadata_profile(const MetadataService& service,
                                   json::JsonResult<std::vector<LoaderEntry>> (*parse_loader_list)(std::string_view),
                                   std::string_view loader_version, const install::Config& config,
                                   metadata::version_json::VersionMeta vanilla);

}  // namespace mirvane::loader
