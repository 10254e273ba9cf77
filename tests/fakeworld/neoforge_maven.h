// NeoForgeMaven: the loopback fake of the NeoForge Maven repository, serving one NeoForge
// installer built here for game version 1.21.1 and its published ".sha1", and the libraries its
// documents name. The installer holds "install_profile.json", "version.json", the data files
// "data/client.lzma" and "data/server.lzma", and a "maven/" tree with the loader's universal jar
// and the processor library. Its processors are tiny Java programs compiled when the tests were
// built: a client processor that checks its inputs (the data file, the game jar) and writes
// the output file PATCHED (appending "client" to root/"processor-runs.log"), and a server-only
// processor that fails if it is ever run. The loader's main class (in the universal jar) reports
// whether that output is there and starts the fake game's main class with its arguments.
// Also the fakeworld service "neoforge" (OSTREL_NEOFORGE_MAVEN_URL).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakeworld/fake_server.h"
#include "tests/fakeworld/fixtures.h"
#include "tests/fakeworld/services.h"

namespace fakeworld {

class NeoForgeMaven {
 public:
  static constexpr const char* kLoaderVersion = "21.1.215";
  static constexpr const char* kGameVersion = "1.21.1";
  static constexpr const char* kMainClass = "net.neoforged.fake.launch.Launcher";
  // Below the libraries folder: the client processor's output.
  static constexpr const char* kPatchedPath = "net/neoforged/neoforge/21.1.215/neoforge-21.1.215-client.jar";
  // Below the install root: one line "client" per run of the client processor.
  static constexpr const char* kRunsLog = "processor-runs.log";
  // version.json replaces the game's jopt-simple 5.0.4 with this one.
  static constexpr const char* kReplacingLibrary = "net.sf.jopt-simple:jopt-simple:5.0.5";
  // The processors' jars and the library on their class path.
  static constexpr const char* kClientProcessor = "net.neoforged.fake:client-processor:1.0";
  static constexpr const char* kServerProcessor = "net.neoforged.fake:server-processor:1.0";
  static constexpr const char* kProcessorLibrary = "net.neoforged.fake:processor-lib:1.0";

  // Builds the installer and serves everything. Throws std::runtime_error when the server
  // cannot start.
  NeoForgeMaven();

  FakeServer& server() { return server_; }
  // "http://127.0.0.1:PORT": the value of OSTREL_NEOFORGE_MAVEN_URL.
  std::string base_url() const { return server_.base_url(); }

  // The installer jar's address and bytes, and its checksum's address (served with
  // "{sha1}  {file name}\n").
  std::string installer_url() const;
  std::string installer_sha1_url() const;
  const std::string& installer_bytes() const { return installer_; }
  // The two documents as the installer holds them.
  const std::string& install_profile_json() const { return install_profile_; }
  const std::string& version_json() const { return version_json_; }
  // The content of "data/client.lzma".
  static std::string client_data();

  // Where the repository serves a coordinate's jar, and the jar's bytes (empty for a coordinate
  // it does not serve).
  std::string library_url(const std::string& coordinate) const;
  std::string library_bytes(const std::string& coordinate) const;
  // Libraries the install downloads from here (not in the installer's maven/ tree), and those
  // that come with the installer (served too, never fetched by a clean install).
  std::vector<std::string> downloaded_libraries() const;
  std::vector<std::string> embedded_libraries() const;

  // Whether the Java programs were compiled (javac at build time); without them the processors
  // and the launch class are missing from their jars.
  static bool java_programs_available();

 private:
  void publish(const std::string& coordinate, const std::string& bytes);

  FakeServer server_;
  std::map<std::string, std::string> jars_;  // coordinate -> bytes
  std::string installer_;
  std::string install_profile_;
  std::string version_json_;
};

// The fakeworld service "neoforge": a NeoForgeMaven.
std::unique_ptr<Service> start_neoforge_service(ServiceContext& context);

}  // namespace fakeworld
