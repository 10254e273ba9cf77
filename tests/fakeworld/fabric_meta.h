// LoaderMeta: the loopback fake of the Fabric metadata service (version 2 interface, under
// "/v2/") or of the Quilt one (version 3, under "/v3/"): its loader list, its game version list
// and the launch profile of game version 1.21.1 with the flavour's loader version, and, on the
// same server under "/maven", the jars the profile's libraries name (real SHA-1s and sizes).
// The profile holds the cases the merge must handle: a library url ending in "/", one without
// "sha1" and "size", one with a "downloads" member of its own (pointing nowhere), one without
// "url" and one whose name is no Maven coordinate (both left out), and asm 9.7, which replaces a
// game's asm 9.3 (kReplacedLibrary). Fabric's profile has JVM and game arguments, Quilt's only
// game arguments. Documents can be replaced, and the requests of the documents are recorded.
// Also the fakeworld service "fabric_meta" (OSTREL_FABRIC_META_URL and OSTREL_QUILT_META_URL).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fakeworld/fake_server.h"
#include "tests/fakeworld/services.h"

namespace fakeworld {

class LoaderMeta {
 public:
  enum class Flavor { Fabric, Quilt };

  static constexpr const char* kGameVersion = "1.21.1";
  // A game library the profile's asm replaces (same artifact id); the World does not carry it
  // unless a test adds it (WorldOptions::extra_libraries).
  static constexpr const char* kReplacedLibrary = "org.ow2.asm:asm:9.3";

  // One library of the launch profile.
  struct Library {
    std::string name;          // as listed
    bool has_url = false;      // whether the profile gives it a "url"
    bool has_checksum = false; // whether the profile gives "sha1" and "size"
    bool kept = false;         // whether the merge keeps it (has a url and a coordinate name)
    std::string path;          // its Maven path (kept ones)
    std::string url;           // the artifact address the merge makes: "{maven}/{path}" (kept ones)
    std::string bytes;         // the served jar (kept ones)
  };

  // Builds the documents and the jars and serves them. Throws std::runtime_error when the server
  // cannot start.
  explicit LoaderMeta(Flavor flavor);

  Flavor flavor() const { return flavor_; }
  FakeServer& server() { return server_; }
  // "http://127.0.0.1:PORT": the value of OSTREL_FABRIC_META_URL (or OSTREL_QUILT_META_URL).
  std::string base_url() const { return server_.base_url(); }
  // "/v2/" (Fabric) or "/v3/" (Quilt).
  std::string api() const;

  // The flavour's facts: the loader version the lists and the profile name ("0.16.5" or
  // "0.26.4"), the name in the not-listed errors ("Fabric" or "Quilt"), the profile's main class,
  // and its arguments (Quilt's profile has no "jvm" list).
  const std::string& loader_version() const { return loader_version_; }
  std::string display_name() const;
  std::string main_class() const;
  std::vector<std::string> jvm_arguments() const;
  std::vector<std::string> game_arguments() const;

  // The documents' paths on the server (percent-decoded, as requests are matched).
  std::string loader_list_path() const { return api() + "versions/loader"; }
  std::string game_list_path() const { return api() + "versions/game"; }
  std::string profile_path(std::string_view game, std::string_view loader) const;
  std::string default_profile_path() const { return profile_path(kGameVersion, loader_version_); }

  // Serves `bytes` at a document path from now on (a list, or a profile of any pair).
  void set_document(const std::string& path, std::string bytes);
  // The served launch profile of 1.21.1 and the flavour's loader version.
  const std::string& profile_json() const { return profile_; }
  // The launch profile's libraries, in profile order.
  const std::vector<Library>& libraries() const { return libraries_; }

  // The request targets of the documents (exactly as sent, percent escapes kept) that reached a
  // document, in arrival order. Requests stopped by a fault are not in it.
  std::vector<std::string> document_requests() const;
  void clear_document_requests();

 private:
  Flavor flavor_;
  std::string loader_version_;
  std::vector<Library> libraries_;
  std::string profile_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> documents_;  // path -> bytes
  std::vector<std::string> requests_;
  FakeServer server_;  // last: it stops serving before the documents go
};

// The fakeworld service "fabric_meta": one LoaderMeta of each flavour.
std::unique_ptr<Service> start_fabric_meta_service(ServiceContext& context);

}  // namespace fakeworld
