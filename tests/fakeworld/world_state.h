// The inside of a World: what it is made of (assets, libraries, runtime files) and the documents
// built from it. Shared by world.cpp (servers, queries) and world_documents.cpp (documents).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mirvane/json/writer.h"
#include "tests/fakeworld/world.h"

namespace fakeworld {

// Which platforms a library's rules admit.
enum class OsRule { Any, LinuxOnly, WindowsOnly, OsxOnly, NotOsx };

struct AssetSpec {
  std::string name;
  std::string bytes;
  std::string hash;
};

struct JarRef {
  std::string path;  // below the libraries folder, '/'-separated
  std::string bytes;
  std::string sha1;
  std::string url;
};

struct LibrarySpec {
  std::string name;  // Maven coordinate
  OsRule rule = OsRule::Any;
  std::optional<JarRef> artifact;
  std::map<std::string, JarRef> classifiers;  // "natives-linux" -> jar; with a "natives" map
};

struct RuntimeFileSpec {
  std::string path;  // '/'-separated, relative to the runtime folder
  std::string type;  // "file", "directory" or "link"
  std::string bytes;
  bool executable = false;
  std::string target;     // links
  bool with_lzma = false; // also lists an "lzma" form
  std::string sha1, url, lzma_sha1, lzma_url, lzma_bytes;
};

struct Published {
  std::string url;
  std::string sha1;
  std::size_t size = 0;
};

struct World::State {
  TempFolder folder{"fakeworld-"};
  std::shared_ptr<Traffic> traffic = std::make_shared<Traffic>();
  FakeServer version_meta{traffic};
  FakeServer launcher_meta{traffic};
  FakeServer assets{traffic};
  FakeServer libraries{traffic};

  std::vector<AssetSpec> asset_objects;  // in name order
  std::string asset_index_id;
  std::vector<LibrarySpec> libraries_list;
  std::map<std::string, std::vector<RuntimeFileSpec>> runtime_files;  // runtime key -> files by path

  Published client, asset_index, manifest, profile, other_profile, runtime_list;
  std::map<std::string, Published> runtime_manifests;  // runtime key -> its file manifest
  std::string manifest_bytes, profile_bytes, asset_index_bytes, runtime_list_bytes;
  std::map<std::string, std::string> runtime_manifest_bytes;

  // Writes `bytes` under the folder (role/path) and serves that file at `path`.
  void publish(FakeServer& server, const std::string& role, const std::string& path, const std::string& bytes,
               const std::string& type = "application/octet-stream");
  // Publishes `bytes` at "/v1/{kind}/{sha1}/{name}" (kind "packages" or "objects").
  Published publish_by_hash(FakeServer& server, const std::string& role, const std::string& kind,
                            const std::string& name, const std::string& bytes, const std::string& type);
};

// world_documents.cpp: each builds its part of the state and publishes it, in this order.
void build_assets(World::State& s, const WorldOptions& o);
void build_libraries(World::State& s, const WorldOptions& o);
void build_profiles(World::State& s, const WorldOptions& o);
void build_runtime(World::State& s, const WorldOptions& o);

// Shared by the document builders: `seed` repeated with a counter (so no two seeds give equal
// bytes) up to `size` bytes; a download reference {"path"?, "sha1", "size", "url"}.
extern const char* const kJson;
std::string filler(const std::string& seed, std::size_t size);
void file_ref(mirvane::json::Writer& w, const std::string& sha1, std::size_t size, const std::string& url,
              const std::string* path = nullptr);

// Whether `rule` admits the platform whose rule os name is `os_name`.
bool admits(OsRule rule, std::string_view os_name);

}  // namespace fakeworld
