/*
 * Builds fake modpacks and serves them over a FakeServer. publish removes every path served for
 * the previous pack, serves the new pack's files at their file_path, and only then writes the
 * manifest, so the manifest's urls carry the server's base_url. serve_manifest can later replace
 * the manifest text or status without touching the files. manifest_json and file_path each work
 * out a file's address, "/files/" plus its path with backslashes turned into slashes unless
 * served_at is set, so the two must stay in step. start_content_service wraps a ContentServer
 * holding the default pack as the Service that reports OSTREL_MODPACK_URL.
 */
#include "tests/fakeworld/content_server.h"

#include <zlib.h>

#include <cstdio>
#include <utility>

#include "tests/fakeworld/fixtures.h"
#include "tests/fakeworld/services.h"

namespace fakeworld {

namespace {

void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string last_component(const std::string& path) {
  // Both slash kinds count, so "mods\\a.jar" also yields "a.jar". A path with no slash is returned
  // whole.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extension_of(const std::string& path) {
  const std::string name = last_component(path);
  // Only the last component is searched, so a dot in a directory name never counts.
  // "mods/x-1.0.jar" gives "jar", and a name with no dot gives "".
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Deterministic, all different: the index and a running pattern.
std::string generated_bytes(std::size_t index, std::size_t size) {
  std::string bytes(size, '\0');
  // The seed mixes in the file index, so each index starts its own byte sequence.
  std::uint32_t x = 2166136261u ^ static_cast<std::uint32_t>(index * 2654435761u);
  for (std::size_t i = 0; i < size; ++i) {
    // Three shift-and-xor steps advance the state before each byte, and the low 8 bits are kept.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<char>(x & 0xFF);
  }
  return bytes;
}

}  // namespace

std::string crc32_text_of(std::string_view bytes) {
  // crc32 called with a null buffer returns zlib's starting value. The whole input then goes in
  // one call.
  uLong crc = ::crc32(0L, Z_NULL, 0);
  crc = ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  char buf[9];
  // "%08lx" zero-pads to eight lower-case digits. buf holds those eight plus the NUL.
  std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(crc));
  return buf;
}

ContentPack numbered_pack(std::size_t count, std::size_t size, std::string version) {
  ContentPack pack;
  pack.version = std::move(version);
  for (std::size_t i = 0; i < count; ++i) {
    char name[48];
    // "%03zu" gives "mods/file-000.jar" up to "mods/file-999.jar"; index 1000 and above get four
    // or more digits.
    std::snprintf(name, sizeof name, "mods/file-%03zu.jar", i);
    PackFile f;
    f.path = name;
    f.directory = "mods";
    f.bytes = generated_bytes(i, size);
    pack.files.push_back(std::move(f));
  }
  return pack;
}

ContentPack default_pack() {
  ContentPack pack;
  pack.version = "2024.11.3";
  pack.name = "Ostrel Community Pack";
  // Files go into the pack in call order, and that order is the order of the manifest's entries.
  auto add = [&](std::string path, std::string directory, std::string bytes) {
    PackFile f;
    f.path = std::move(path);
    f.directory = std::move(directory);
    f.bytes = std::move(bytes);
    pack.files.push_back(std::move(f));
  };
  for (const char* mod : {"sodium", "lithium", "iris", "modmenu", "emotecraft"}) {
    add(std::string("mods/") + mod + "-1.0.jar", "mods",
        make_jar({{std::string("fake/") + mod + ".txt", std::string("the fake mod ") + mod + "\n"}}));
  }
  add("shaderpacks/soft-light.zip", "shaderpacks",
      make_zip({{"shaders/final.fsh", "void main() {}\n"}, {"shaders/shaders.properties", "# fake\n"}}));
  add("shaderpacks/clear-sky.zip", "shaderpacks", make_zip({{"shaders/composite.fsh", "void main() {}\n"}}));
  add("emotes/wave.json", "emotes", "{\"name\":\"wave\",\"author\":\"fake\"}\n");
  add("emotes/bow.json", "emotes", "{\"name\":\"bow\",\"author\":\"fake\"}\n");
  add("config/pack-notes.txt", "config", "Listed but not managed: never downloaded, never removed.\n");
  return pack;
}

ContentServer::ContentServer(ContentPack pack) { publish(std::move(pack)); }

// The first pack file with this manifest path and a served_at wins. Otherwise, pack file or not,
// the default applies: "mods\\a.jar" maps to "/files/mods/a.jar".
std::string ContentServer::file_path(const std::string& manifest_path) const {
  for (const auto& f : pack_.files) {
    if (f.path == manifest_path && f.served_at) return *f.served_at;
  }
  std::string path = "/files/";
  for (char c : manifest_path) path += c == '\\' ? '/' : c;
  return path;
}

// Written by hand as compact JSON. description, generated_at and categories are fixed text.
// total_files counts every listed file, unserved ones included. listed_size and listed_hash, when
// set, replace the real size and CRC, so a manifest can disagree with the bytes.
std::string ContentServer::manifest_json(const ContentPack& pack, const std::string& base_url) {
  std::string out = "{\"name\":";
  append_json_string(out, pack.name);
  out += ",\"description\":\"A fake modpack\",\"version\":";
  append_json_string(out, pack.version);
  out += ",\"generated_at\":\"2024-11-03T12:00:00Z\",\"base_url\":";
  append_json_string(out, base_url + "/files/");
  out += ",\"total_files\":" + std::to_string(pack.files.size()) + ",\"categories\":[\"mods\",\"shaderpacks\",\"emotes\"],";
  out += "\"files\":[";
  bool first = true;
  for (const auto& f : pack.files) {
    if (!first) out += ',';
    first = false;
    out += "{\"path\":";
    append_json_string(out, f.path);
    out += ",\"name\":";
    append_json_string(out, last_component(f.path));
    if (f.directory) {
      out += ",\"directory\":";
      append_json_string(out, *f.directory);
    }
    out += ",\"size\":" + std::to_string(f.listed_size ? *f.listed_size : f.bytes.size());
    out += ",\"hash\":";
    append_json_string(out, f.listed_hash ? *f.listed_hash : crc32_text_of(f.bytes));
    out += ",\"url\":";
    // This repeats file_path's default, because this static member only has the pack it is given.
    std::string path = "/files/";
    for (char c : f.path) path += c == '\\' ? '/' : c;
    append_json_string(out, base_url + (f.served_at ? *f.served_at : path));
    out += ",\"extension\":";
    append_json_string(out, extension_of(f.path));
    out += '}';
  }
  out += "]}";
  return out;
}

void ContentServer::publish(ContentPack pack) {
  // Every path of the previous publish is removed first, so files the new pack drops stop being
  // served. served_ only ever holds paths that were actually served.
  for (const auto& path : served_) server_.remove(path);
  served_.clear();
  pack_ = std::move(pack);
  for (const auto& f : pack_.files) {
    // An unserved file still appears in the manifest but gets no route.
    if (f.unserved) continue;
    const std::string path = file_path(f.path);
    server_.serve(path, f.bytes);
    served_.push_back(path);
  }
  // The manifest is built after the files are served and uses the server's own base_url for each
  // url.
  manifest_ = manifest_json(pack_, server_.base_url());
  serve_manifest(manifest_, 200);
}

void ContentServer::serve_manifest(std::string text, int status) {
  // Any earlier manifest, plain or routed, is removed first so the two cannot both answer.
  server_.remove("/manifest.json");
  if (status == 200) {
    server_.serve("/manifest.json", std::move(text), "application/json");
    return;
  }
  // A status other than 200 needs a handler to set it. The text is moved into the handler and sent
  // with that status on every GET.
  server_.route("GET", "/manifest.json", [text = std::move(text), status](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(text, "application/json");
  });
}

// The fakeworld service "content": the default pack under OSTREL_MODPACK_URL.
namespace {

// Exposes one ContentServer as the fakeworld service "content".
class ContentService : public Service {
 public:
  std::vector<std::pair<std::string, std::string>> variables() const override {
    return {{"OSTREL_MODPACK_URL", server.base_url()}};
  }
  FakeServer* server_of(const std::string& variable) override {
    // Only OSTREL_MODPACK_URL maps to a server; any other name gives nullptr.
    return variable == "OSTREL_MODPACK_URL" ? &server.server() : nullptr;
  }
  // Default-constructed with default_pack, so the pack is served as soon as the service exists.
  ContentServer server;
};

}  // namespace

std::unique_ptr<Service> start_content_service(ServiceContext&) { return std::make_unique<ContentService>(); }

}  // namespace fakeworld
