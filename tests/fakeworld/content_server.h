// The fake modpack content server: a FakeServer that publishes a modpack manifest at
// "/manifest.json" and the pack's files under "/files/", with the FakeServer's faults (stalls,
// wrong bytes, error statuses) per file, and the fakeworld service "content" that serves a small
// pack under OSTREL_MODPACK_URL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/fakeworld/fake_server.h"
#include "tests/fakeworld/services.h"

namespace fakeworld {

// One file of a published pack.
struct PackFile {
  std::string path;                      // the manifest's path, e.g. "mods/alpha.jar"
  std::optional<std::string> directory;  // the category; none: left out of the entry
  std::string bytes;                     // what the server sends
  // What the manifest says, when it should differ from the bytes (a wrong size or hash).
  std::optional<std::uint64_t> listed_size;
  std::optional<std::string> listed_hash;
  // Where the file is served: "/files/" + path unless set. Not served at all with `unserved`
  // (a 404 page answers).
  std::optional<std::string> served_at;
  bool unserved = false;
};

// A pack as the content server publishes it.
struct ContentPack {
  std::string version = "1.0.0";
  std::string name = "Fake Pack";
  std::vector<PackFile> files;
};

// The CRC-32 text (8 lower-case hexadecimal digits) of `bytes`.
std::string crc32_text_of(std::string_view bytes);

// `count` managed files "mods/file-NNN.jar" (NNN from 000), each `size` bytes, all different.
ContentPack numbered_pack(std::size_t count, std::size_t size = 512, std::string version = "1.0.0");

// The pack the fakeworld program serves: a few mods, shader packs and emotes, and one "config"
// file that is listed but not managed.
ContentPack default_pack();

class ContentServer {
 public:
  // Starts serving `pack` on its own FakeServer.
  explicit ContentServer(ContentPack pack = default_pack());

  FakeServer& server() { return server_; }
  // "http://127.0.0.1:PORT", the value of OSTREL_MODPACK_URL.
  std::string base_url() const { return server_.base_url(); }

  // Publishes `pack`: a new manifest, every served file replaced.
  void publish(ContentPack pack);
  const ContentPack& pack() const { return pack_; }
  // The served manifest's text (compact JSON; every entry with path, name, directory when set,
  // size, hash, url, extension).
  const std::string& manifest_text() const { return manifest_; }
  // Serves `text` at "/manifest.json" with `status` instead of the pack's manifest.
  void serve_manifest(std::string text, int status = 200);

  // The server path and full address of a pack file (by its manifest path).
  std::string file_path(const std::string& manifest_path) const;
  std::string file_url(const std::string& manifest_path) const { return server_.url(file_path(manifest_path)); }
  // Requests that reached one pack file.
  std::size_t file_requests(const std::string& manifest_path) const { return server_.requests(file_path(manifest_path)); }

  // The manifest JSON of a pack served at `base_url`.
  static std::string manifest_json(const ContentPack& pack, const std::string& base_url);

 private:
  FakeServer server_;
  ContentPack pack_;
  std::string manifest_;
  std::vector<std::string> served_;
};

// The fakeworld service "content" (OSTREL_MODPACK_URL, the default pack).
std::unique_ptr<Service> start_content_service(ServiceContext& context);

}  // namespace fakeworld
