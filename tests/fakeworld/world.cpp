/*
 * Builds the fake world and answers questions about it. The constructor runs four builders, one
 * after another, on a single State that owns the temporary folder, the four servers and the
 * published documents. The accessors then read that State. planned_files, native_archives and
 * metadata_urls work out what an install should fetch from the built libraries, assets and runtime
 * entries. replace and requests find the server for a full address by matching its base URL.
 * publish writes each file under folder/role/path and serves it from disk.
 */
#include "tests/fakeworld/world.h"

#include <algorithm>

#include "tests/fakeworld/world_state.h"

namespace fakeworld {

namespace fs = std::filesystem;

// Java entries join under the runtime folder and all other kinds under the install root; for
// example, a Java dest "bin/java" becomes runtime_folder/bin/java.
fs::path PlannedFile::under(const fs::path& root, const fs::path& runtime_folder) const {
  return (kind == FileKind::Java ? runtime_folder : root) / fs::path(dest);
}

void World::State::publish(FakeServer& server, const std::string& role, const std::string& path,
                           const std::string& bytes, const std::string& type) {
  // The trailing slash lets a final dot segment match too: "/a/.." becomes "/a/../" and so is
  // caught by the "/../" search below.
  const std::string padded = path + "/";
  if (padded.find("/../") != std::string::npos || padded.find("/./") != std::string::npos) {
    server.serve(path, bytes, type);  // a hostile path never reaches the disk
    return;
  }
  // substr(1) drops the leading '/', so path is expected to start with one; the file lands under
  // folder/role, keeping each role's files apart.
  fs::path file = folder.path() / role / fs::path(path.substr(1));
  write_file(file, bytes);
  server.serve_file(path, file, type);
}

Published World::State::publish_by_hash(FakeServer& server, const std::string& role, const std::string& kind,
                                        const std::string& name, const std::string& bytes, const std::string& type) {
  // The url is left empty until the file is published, because it comes from the server's address
  // for the final path "/v1/{kind}/{sha1}/{name}".
  Published p{"", sha1_hex(bytes), bytes.size()};
  const std::string path = "/v1/" + kind + "/" + p.sha1 + "/" + name;
  publish(server, role, path, bytes, type);
  p.url = server.url(path);
  return p;
}

World::World(WorldOptions options) : options_(std::move(options)), state_(std::make_unique<State>()) {
  build_assets(*state_, options_);
  build_libraries(*state_, options_);
  build_profiles(*state_, options_);
  build_runtime(*state_, options_);
}

World::~World() = default;

const fs::path& World::folder() const { return state_->folder.path(); }
FakeServer& World::version_meta() { return state_->version_meta; }
FakeServer& World::launcher_meta() { return state_->launcher_meta; }
FakeServer& World::assets() { return state_->assets; }
FakeServer& World::libraries() { return state_->libraries; }

// Only three addresses are redirected; every other endpoint, including libraries, keeps its
// published default.
mirvane::Endpoints World::endpoints() const {
  mirvane::Endpoints e = mirvane::Endpoints::defaults();
  e.version_meta = state_->version_meta.base_url();
  e.launcher_meta = state_->launcher_meta.base_url();
  e.assets = state_->assets.base_url();
  return e;
}

std::string World::manifest_url() const { return state_->manifest.url; }
std::string World::runtime_list_url() const { return state_->runtime_list.url; }
std::string World::profile_url() const { return state_->profile.url; }
std::string World::asset_index_url() const { return state_->asset_index.url; }
std::string World::asset_index_id() const { return state_->asset_index_id; }

// Returns an empty string when the world built no runtime manifest for the host's runtime key.
std::string World::runtime_manifest_url(const ostrel::HostPlatform& host) const {
  auto it = state_->runtime_manifests.find(std::string(host.runtime_key));
  return it == state_->runtime_manifests.end() ? std::string() : it->second.url;
}

std::string World::manifest_bytes() const { return state_->manifest_bytes; }
std::string World::profile_bytes() const { return state_->profile_bytes; }
std::string World::asset_index_bytes() const { return state_->asset_index_bytes; }
std::string World::runtime_list_bytes() const { return state_->runtime_list_bytes; }

std::string World::runtime_manifest_bytes(const ostrel::HostPlatform& host) const {
  auto it = state_->runtime_manifest_bytes.find(std::string(host.runtime_key));
  return it == state_->runtime_manifest_bytes.end() ? std::string() : it->second;
}

std::vector<PlannedFile> World::planned_files(const ostrel::HostPlatform& host, bool natives_needed) const {
  const State& s = *state_;
  std::vector<PlannedFile> out;
  const std::string id = kVersion;
  out.push_back({FileKind::Client, s.client.url, "versions/" + id + "/" + id + ".jar", s.client.sha1, s.client.size,
                 "client"});
  for (const AssetSpec& a : s.asset_objects) {
    // Objects are stored under their hash's first two characters: hash "ab12…" gives "ab/ab12…".
    const std::string rel = a.hash.substr(0, 2) + "/" + a.hash;
    out.push_back({FileKind::Asset, s.assets.url("/" + rel), "assets/objects/" + rel, a.hash, a.bytes.size(), a.name});
  }
  for (const LibrarySpec& l : s.libraries_list) {
    if (!admits(l.rule, host.rule_os_name)) continue;
    const JarRef* jar = nullptr;
    // With natives needed, the host's classifier jar wins. Otherwise, or when the host has no
    // classifier, the artifact is used. A library with neither is left out of the plan.
    if (natives_needed) {
      auto it = l.classifiers.find(std::string(host.native_classifier));
      if (it != l.classifiers.end()) jar = &it->second;
    }
    if (jar == nullptr && l.artifact) jar = &*l.artifact;
    if (jar != nullptr)
      out.push_back({FileKind::Library, jar->url, "libraries/" + jar->path, jar->sha1, jar->bytes.size(), l.name});
  }
  auto files = s.runtime_files.find(std::string(host.runtime_key));
  if (files != s.runtime_files.end())
    for (const RuntimeFileSpec& f : files->second)
      if (f.type == "file") out.push_back({FileKind::Java, f.url, f.path, f.sha1, f.bytes.size(), f.path});
  return out;
}

std::vector<PlannedFile> World::native_archives(const ostrel::HostPlatform& host) const {
  std::vector<PlannedFile> out;
  for (const LibrarySpec& l : state_->libraries_list) {
    // Libraries whose rule rejects the host, or that have no classifier for it, give no archive.
    if (!admits(l.rule, host.rule_os_name)) continue;
    auto it = l.classifiers.find(std::string(host.native_classifier));
    if (it == l.classifiers.end()) continue;
    const JarRef& j = it->second;
    out.push_back({FileKind::Library, j.url, "libraries/" + j.path, j.sha1, j.bytes.size(), l.name});
  }
  return out;
}

// The order is manifest, then (on a first install) profile and asset index, then runtime listing
// and runtime manifest. The last may be empty for an unknown host.
std::vector<std::string> World::metadata_urls(const ostrel::HostPlatform& host, bool first_install) const {
  std::vector<std::string> out{manifest_url()};
  if (first_install) {
    out.push_back(profile_url());
    out.push_back(asset_index_url());
  }
  out.push_back(runtime_list_url());
  out.push_back(runtime_manifest_url(host));
  return out;
}

bool World::replace(const std::string& url, std::string bytes) {
  for (FakeServer* server : {&state_->version_meta, &state_->launcher_meta, &state_->assets, &state_->libraries}) {
    const std::string base = server->base_url();
    if (url.size() > base.size() && url.compare(0, base.size(), base) == 0 && url[base.size()] == '/') {
      std::string path = url.substr(base.size());
      // The query is dropped because servers are keyed by path alone.
      path = path.substr(0, path.find('?'));
      // Paths ending in ".json" (and longer than the bare suffix) are served as JSON; anything
      // else is served as an octet stream.
      server->serve(path, std::move(bytes), path.size() > 5 && path.ends_with(".json") ? "application/json"
                                                                                       : "application/octet-stream");
      return true;
    }
  }
  return false;
}

std::size_t World::requests(const std::string& url) const {
  for (const FakeServer* server : {&state_->version_meta, &state_->launcher_meta, &state_->assets, &state_->libraries}) {
    const std::string base = server->base_url();
    if (url.size() > base.size() && url.compare(0, base.size(), base) == 0 && url[base.size()] == '/') {
      const std::string path = url.substr(base.size());
      // Counts are per path, so a query string in url makes no difference.
      return server->requests(path.substr(0, path.find('?')));
    }
  }
  return 0;
}

std::size_t World::total_requests() const { return state_->traffic->total(); }
std::size_t World::peak_in_flight() const { return state_->traffic->peak_in_flight(); }

void World::reset_counts() {
  // Resets each of the four servers' own counts.
  for (FakeServer* server : {&state_->version_meta, &state_->launcher_meta, &state_->assets, &state_->libraries})
    server->reset_counts();
}

}  // namespace fakeworld
