/*
 * Implements LoaderMeta. The constructor writes the flavour's launch profile with the JSON Writer
 * and serves each kept library's jar on the same FakeServer. It stores the loader list, the game
 * list and the profile in documents_, then installs one GET handler under api() + "versions/" that
 * answers from documents_ by request path. set_document, the request log and that handler all lock
 * mutex_, because the handler runs while tests read and replace documents. FabricMetaService holds
 * one LoaderMeta of each flavour and reports both base URLs.
 */
#include "tests/fakeworld/fabric_meta.h"

#include <algorithm>

#include "mirvane/json/writer.h"
#include "tests/fakeworld/fixtures.h"

namespace fakeworld {

using mirvane::json::Layout;
using mirvane::json::Writer;

namespace {


// Writes one JSON array of the given strings, in order.
void strings(Writer& w, const std::vector<std::string>& values) {
  w.begin_array();
  for (const auto& v : values) w.string(v);
  w.end_array();
}

// How one profile library is listed.
enum class Listing {
  SlashUrl,       // "url" ending in "/", with sha1 and size (and md5, sha256, sha512)
  PlainUrl,       // "url" without the "/", no sha1 and no size
  OwnDownloads,   // "url" ending in "/", sha1 and size, and a "downloads" member pointing nowhere
  NoUrl,          // no "url": left out
  NotCoordinate,  // a name with two fields: left out
};

}  // namespace

std::string LoaderMeta::api() const { return flavor_ == Flavor::Fabric ? "/v2/" : "/v3/"; }

std::string LoaderMeta::display_name() const { return flavor_ == Flavor::Fabric ? "Fabric" : "Quilt"; }

std::string LoaderMeta::main_class() const {
  return flavor_ == Flavor::Fabric ? "net.fabricmc.loader.impl.launch.knot.KnotClient"
                                   : "org.quiltmc.loader.impl.launch.knot.KnotClient";
}

// Quilt gets an empty list, and the constructor also leaves its "jvm" member out.
std::vector<std::string> LoaderMeta::jvm_arguments() const {
  if (flavor_ == Flavor::Quilt) return {};
  return {"-DFabricMcEmu= net.minecraft.client.main.Main "};
}

std::vector<std::string> LoaderMeta::game_arguments() const {
  return {"--fakeLoader", flavor_ == Flavor::Fabric ? "fabric" : "quilt"};
}

// For Fabric, ("1.21.1", "0.16.5") gives "/v2/versions/loader/1.21.1/0.16.5/profile/json".
std::string LoaderMeta::profile_path(std::string_view game, std::string_view loader) const {
  return api() + "versions/loader/" + std::string(game) + "/" + std::string(loader) + "/profile/json";
}

void LoaderMeta::set_document(const std::string& path, std::string bytes) {
  // The handler reads documents_ under the same lock, so every request after this call gets the
  // new bytes.
  std::lock_guard lock(mutex_);
  documents_[path] = std::move(bytes);
}

std::vector<std::string> LoaderMeta::document_requests() const {
  // A copy is returned under the lock, so the caller holds a snapshot while requests keep
  // arriving.
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoaderMeta::clear_document_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

LoaderMeta::LoaderMeta(Flavor flavor)
    : flavor_(flavor), loader_version_(flavor == Flavor::Fabric ? "0.16.5" : "0.26.4") {
  const bool fabric = flavor_ == Flavor::Fabric;
  // The Maven root is "{base_url}/maven". The library urls and jar paths below build on it.
  const std::string maven = server_.url("/maven");

  // The launch profile's libraries.
  const std::vector<std::pair<std::string, Listing>> listed = {
      {"org.ow2.asm:asm:9.7", Listing::SlashUrl},
      {"net.fabricmc:sponge-mixin:0.15.3+mixin.0.8.7", Listing::PlainUrl},
      {"net.fabricmc:intermediary:1.21.1", Listing::OwnDownloads},
      {fabric ? "net.fabricmc:fabric-loader:0.16.5" : "org.quiltmc:quilt-loader:0.26.4", Listing::SlashUrl},
      {fabric ? "net.fabricmc:fabric-loader-extras:0.16.5" : "org.quiltmc:quilt-loader-extras:0.26.4", Listing::NoUrl},
      {fabric ? "net.fabricmc:loader-notes" : "org.quiltmc:loader-notes", Listing::NotCoordinate},
  };
  Writer w(Layout::Pretty);
  w.begin_object();
  w.key("id");
  // For example "fabric-loader-0.16.5-1.21.1".
  w.string(std::string(fabric ? "fabric-loader-" : "quilt-loader-") + loader_version_ + "-" + kGameVersion);
  w.key("inheritsFrom");
  w.string(kGameVersion);
  w.key("releaseTime");
  w.string("2024-09-04T10:11:12+0000");
  w.key("time");
  w.string("2024-09-04T10:11:12+0000");
  w.key("type");
  w.string("release");
  w.key("mainClass");
  w.string(main_class());
  w.key("arguments");
  w.begin_object();
  w.key("game");
  strings(w, game_arguments());
  if (fabric) {
    w.key("jvm");
    strings(w, jvm_arguments());
  }
  w.end_object();
  w.key("libraries");
  w.begin_array();
  for (const auto& [name, listing] : listed) {
    Library lib;
    lib.name = name;
    // NotCoordinate still gets a "url" listed; only NoUrl has none. Only SlashUrl and OwnDownloads
    // carry checksums. Only SlashUrl, PlainUrl and OwnDownloads entries get a jar.
    lib.has_url = listing != Listing::NoUrl;
    lib.has_checksum = listing == Listing::SlashUrl || listing == Listing::OwnDownloads;
    lib.kept = listing != Listing::NoUrl && listing != Listing::NotCoordinate;
    // PlainUrl lists the Maven root without the trailing "/"; the others list it with one.
    const std::string url = listing == Listing::PlainUrl ? maven : maven + "/";
    if (lib.kept) {
      lib.path = maven_path(name);
      lib.bytes = make_jar({{"fake/" + lib.path + ".txt", "the fake library " + name + " of " + display_name() + "\n"}});
      // The served path is this url with base_url cut off, that is "/maven/" plus the Maven path.
      lib.url = maven + "/" + lib.path;
      // Served only at the address with one "/" before the path.
      server_.serve(lib.url.substr(server_.base_url().size()), lib.bytes, "application/java-archive");
    }
    w.begin_object();
    w.key("name");
    w.string(name);
    if (lib.has_url) {
      w.key("url");
      w.string(url);
    }
    // sha1 and size come from the served jar. md5, sha256 and sha512 are fixed zero strings of 32,
    // 64 and 128 hex digits.
    if (lib.has_checksum) {
      w.key("md5");
      w.string("00000000000000000000000000000000");
      w.key("sha1");
      w.string(sha1_hex(lib.bytes));
      w.key("sha256");
      w.string(std::string(64, '0'));
      w.key("sha512");
      w.string(std::string(128, '0'));
      w.key("size");
      w.u64(lib.bytes.size());
    }
    // The nested artifact lists a sha1 of 40 'f's, a size of 1 and a url that no route serves. The
    // jar exists only at the top-level url's path.
    if (listing == Listing::OwnDownloads) {
      w.key("downloads");
      w.begin_object();
      w.key("artifact");
      w.begin_object();
      w.key("sha1");
      w.string(std::string(40, 'f'));
      w.key("size");
      w.u64(1);
      w.key("url");
      w.string(server_.url("/nowhere/intermediary.jar"));
      w.key("path");
      w.string("nowhere/intermediary.jar");
      w.end_object();
      w.end_object();
    }
    w.end_object();
    // Every listed entry is recorded in profile order, including the ones that are not kept.
    libraries_.push_back(std::move(lib));
  }
  w.end_array();
  w.end_object();
  profile_ = w.take();

  // The two lists: the wanted entries are not the first ones, and one of them is not stable.
  const std::string loader_list =
      fabric ? R"([
  {"separator": ".", "build": 6, "maven": "net.fabricmc:fabric-loader:0.16.6", "version": "0.16.6", "stable": false},
  {"separator": ".", "build": 5, "maven": "net.fabricmc:fabric-loader:0.16.5", "version": "0.16.5", "stable": true},
  {"separator": "+build.", "build": 4, "maven": "net.fabricmc:fabric-loader:0.16.4", "version": "0.16.4", "stable": false}
])"
             : R"([
  {"separator": ".", "build": 1, "maven": "org.quiltmc:quilt-loader:0.27.0-beta.1", "version": "0.27.0-beta.1"},
  {"separator": ".", "build": 0, "maven": "org.quiltmc:quilt-loader:0.26.4", "version": "0.26.4"}
])";
  const std::string game_list = R"([
  {"version": "1.21.2", "stable": true},
  {"version": "1.21.1", "stable": false},
  {"version": "24w33a", "stable": false}
])";
  // These writes take no lock, because the handler that reads documents_ is installed only after
  // them.
  documents_[loader_list_path()] = loader_list;
  documents_[game_list_path()] = game_list;
  documents_[default_profile_path()] = profile_;

  // The handler looks up the decoded request path exactly; a miss gets a 404 HTML page and is not
  // logged. A hit logs the raw target, escapes kept, before the document is sent.
  server_.route("GET", api() + "versions/", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    auto it = documents_.find(req.path);
    if (it == documents_.end()) {
      res.status = 404;
      res.set_content("<html><body>Not Found</body></html>", "text/html");
      return;
    }
    requests_.push_back(req.target);
    res.set_content(it->second, "application/json");
  });
}

namespace {

// Exposes both flavours as the fakeworld service "fabric_meta".
class FabricMetaService : public Service {
 public:
  std::vector<std::pair<std::string, std::string>> variables() const override {
    return {{"OSTREL_FABRIC_META_URL", fabric.base_url()}, {"OSTREL_QUILT_META_URL", quilt.base_url()}};
  }
  // Each LoaderMeta runs its own FakeServer, so the two variables point at different ports.
  LoaderMeta fabric{LoaderMeta::Flavor::Fabric};
  LoaderMeta quilt{LoaderMeta::Flavor::Quilt};
};

}  // namespace

// The context is not used; both servers start when the service is constructed.
std::unique_ptr<Service> start_fabric_meta_service(ServiceContext&) { return std::make_unique<FabricMetaService>(); }

}  // namespace fakeworld
