// World: a small but complete fake of the game's published world, shaped like the real 1.21.1
// (version manifest, profile, asset index, client jar, libraries, Java runtime listing and file
// manifests), built into a temporary folder and served from loopback by four FakeServers, one
// per role. Every document embeds the servers' addresses and the real SHA-1s and sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mirvane/core/endpoints.h"
#include "platform/host_platform.h"
#include "tests/fakeworld/fake_server.h"
#include "tests/fakeworld/fixtures.h"

namespace fakeworld {

// The asset index the profile names.
enum class AssetsForm {
  Modern,          // id "17": plain objects
  Virtual,         // id "legacy": "virtual": true (copies under assets/virtual/legacy)
  MapToResources,  // id "pre-1.6": "map_to_resources": true (copies under resources)
};

struct WorldOptions {
  AssetsForm assets = AssetsForm::Modern;
  // The 1.21.1 profile carries "minecraftArguments" (one text) instead of "arguments".
  bool minecraft_arguments = false;
  // The natives library carries an "artifact" beside its classifiers (then, once the natives
  // folder is filled, later installs plan the artifact instead of the classifier jar).
  bool natives_library_has_artifact = false;
  // A second library in the older natives form (jinput's), so the natives step has two
  // archives to unpack.
  bool second_natives_library = false;
  // Two asset names share one hash (two jobs with the same path).
  bool duplicate_asset_hash = false;
  // The asset index and the runtime file manifests give "size": 0 (a size nobody knows) for every
  // object and file.
  bool unknown_sizes = false;
  // Extra generated asset objects ("fakeworld/extra/NNNNN.bin", `extra_asset_size` bytes each,
  // all different).
  std::size_t extra_assets = 0;
  std::size_t extra_asset_size = 64;
  // Extra asset objects {name, bytes}, names used as given (also hostile ones such as
  // "../../outside.txt", for the legacy copies).
  std::vector<std::pair<std::string, std::string>> named_assets;
  // Extra unconditional libraries after the built-in ones.
  struct ExtraLibrary {
    ExtraLibrary(std::string coordinate, std::string bytes = {}, std::string path = {})
        : coordinate(std::move(coordinate)), bytes(std::move(bytes)), path(std::move(path)) {}
    std::string coordinate;  // Maven "group:artifact:version[:classifier]"
    std::string bytes;       // the jar; empty: a small generated jar
    // The artifact's "path" as the profile gives it; empty: the coordinate's Maven path. A
    // hostile path ("../../outside.jar") is listed as given and served at "/hostile/N.jar".
    std::string path;
  };
  std::vector<ExtraLibrary> extra_libraries;
  // Extra entries of both runtime file manifests (with their "downloads" when a "file"), paths
  // and link targets used as given (also hostile ones).
  struct ExtraRuntimeEntry {
    ExtraRuntimeEntry(std::string path, std::string type = "file", std::string bytes = {}, bool executable = false,
                      std::string target = {})
        : path(std::move(path)), type(std::move(type)), bytes(std::move(bytes)), executable(executable),
          target(std::move(target)) {}
    std::string path;
    std::string type;           // "file", "directory" or "link"
    std::string bytes;          // a file's content
    bool executable = false;
    std::string target;         // a link's target
  };
  std::vector<ExtraRuntimeEntry> extra_runtime_entries;
  // The program bin/java runs; empty: machine_java().
  std::string java;
  // How the runtime file manifests publish bin/java: runnable, without its executable flag, or
  // not at all.
  enum class RuntimeJava { Runs, NotExecutable, Missing };
  RuntimeJava runtime_java = RuntimeJava::Runs;
};

// Which planned file a PlannedFile is.
enum class FileKind { Client, Asset, Library, Java };

// One file the launcher should download when nothing is installed: where from, where to and
// what it holds.
struct PlannedFile {
  FileKind kind = FileKind::Library;
  std::string url;
  // Relative, '/'-separated: under the install root for Client, Asset and Library
  // ("versions/1.21.1/1.21.1.jar", "assets/objects/ab/ab12...", "libraries/org/..."); under the
  // runtime folder (runtimes dir/component) for Java ("bin/java").
  std::string dest;
  std::string sha1;
  std::uint64_t size = 0;
  // The asset name, or the library's Maven coordinate; the runtime path for Java; "client".
  std::string name;

  // dest joined under `root` or, for Java, under `runtime_folder`.
  std::filesystem::path under(const std::filesystem::path& root, const std::filesystem::path& runtime_folder) const;
};

class World {
 public:
  // The fixed facts of the world.
  static constexpr const char* kVersion = "1.21.1";
  static constexpr const char* kOtherVersion = "24w33a";  // a second manifest entry (snapshot)
  static constexpr const char* kJavaComponent = "java-runtime-delta";
  static constexpr const char* kMainClass = "net.minecraft.client.main.Main";
  static constexpr const char* kManifestPath = "/mc/game/version_manifest_v2.json";
  static constexpr const char* kRuntimeListPath =
      "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";

  // Starts the four servers, builds every file into a fresh temporary folder and serves them.
  // Throws std::runtime_error when a server cannot start or a file cannot be written.
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const WorldOptions& options() const { return options_; }
  // The temporary folder holding every served file (removed with the World).
  const std::filesystem::path& folder() const;

  // The servers, one per role, for faults and counts.
  FakeServer& version_meta();   // manifest, profiles, asset indexes, client jar, logging file
  FakeServer& launcher_meta();  // runtime listing, runtime file manifests, runtime files
  FakeServer& assets();         // asset objects, "/{hash[0:2]}/{hash}"
  FakeServer& libraries();      // libraries, "/{maven path}"

  // The published defaults with version_meta, launcher_meta and assets pointing at this world.
  mirvane::Endpoints endpoints() const;
  // The full addresses of the two fixed documents.
  std::string manifest_url() const;
  std::string runtime_list_url() const;
  // Addresses taken from the documents.
  std::string profile_url() const;       // the 1.21.1 profile
  std::string asset_index_url() const;   // the asset index the profile names
  std::string runtime_manifest_url(const ostrel::HostPlatform& host) const;
  // The asset index id the profile names ("17", "legacy" or "pre-1.6").
  std::string asset_index_id() const;

  // The served documents' bytes.
  std::string manifest_bytes() const;
  std::string profile_bytes() const;
  std::string asset_index_bytes() const;
  std::string runtime_list_bytes() const;
  std::string runtime_manifest_bytes(const ostrel::HostPlatform& host) const;

  // Every file a fresh install on `host` downloads besides the metadata documents, in plan order
  // (client jar, assets in name order, libraries in profile order, runtime files in path order).
  // With `natives_needed` (an empty natives folder) the natives library gives its classifier jar
  // for the host; without, its artifact when it has one. Duplicate jobs (two asset names with
  // one hash) appear twice.
  std::vector<PlannedFile> planned_files(const ostrel::HostPlatform& host = ostrel::host_platform(),
                                         bool natives_needed = true) const;
  // The native archives of `host` (the natives library's classifier jar), which an install
  // whose natives folder is empty also fetches, once more, to unpack them.
  std::vector<PlannedFile> native_archives(const ostrel::HostPlatform& host = ostrel::host_platform()) const;
  // The metadata documents every install fetches: manifest, runtime listing, runtime file
  // manifest of `host`; plus, when nothing is stored yet, the profile and the asset index.
  std::vector<std::string> metadata_urls(const ostrel::HostPlatform& host = ostrel::host_platform(),
                                         bool first_install = true) const;

  // Makes the server behind `url` (an address of this world) answer `bytes` at its path from now
  // on, e.g. a damaged or hostile copy of a document. Returns false for an address of no server
  // of this world.
  bool replace(const std::string& url, std::string bytes);

  // Requests that reached the server of `url` for its path (0 for an address of no server of
  // this world).
  std::size_t requests(const std::string& url) const;
  // Requests, under way and peak, across the four servers.
  std::size_t total_requests() const;
  std::size_t peak_in_flight() const;
  // Resets every server's counts and the shared traffic counters.
  void reset_counts();

  // Not part of the API: the world's parts, built by world.cpp and world_documents.cpp.
  struct State;

 private:
  WorldOptions options_;
  std::unique_ptr<State> state_;
};

}  // namespace fakeworld
