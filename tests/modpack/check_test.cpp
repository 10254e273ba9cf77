// The modpack update check against the fake content server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mirvane/modpack/check.h"
#include "mirvane/modpack/sync.h"
#include "platform/fs.h"
#include "tests/fakeworld/content_server.h"
#include "tests/fakeworld/fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace mirvane::modpack;
using fakeworld::ContentServer;

class CheckTest : public ::testing::Test {
 protected:
  fakeworld::TempFolder tmp{"modpack-check-"};
  ModpackFolders folders{tmp.path() / "root" / "instances" / "OstrelInstance", tmp.path() / "root" / "meta"};
  ContentServer server;

  mirvane::Endpoints endpoints() const {
    mirvane::Endpoints ep = mirvane::Endpoints::defaults();
    ep.modpack = server.base_url();
    return ep;
  }
  std::string check() {
    auto r = check_manifest_update(folders, endpoints());
    if (!r) return "failed: " + r.error().display();
    return *r ? "true" : "false";
  }
  void install_all() {
    for (const auto& f : server.pack().files) fakeworld::write_file(folders.instance / f.path, f.bytes);
  }
  void write_local(const std::string& text) { fakeworld::write_file(local_manifest_path(folders.meta), text); }
  Manifest served() const { return *deserialize_manifest(server.manifest_text()); }
};

TEST_F(CheckTest, NoLocalCopyStoresTheServersAndAnswersTrue) {
  install_all();
  EXPECT_EQ(check(), "true");
  EXPECT_EQ(*ostrel::read_file(local_manifest_path(folders.meta)), serialize_manifest(served()));
  // Next call: equal versions, every managed file present.
  EXPECT_EQ(check(), "false");
  EXPECT_EQ(server.server().requests("/manifest.json"), 2u);
}

TEST_F(CheckTest, VersionsCompareAsExactText) {
  install_all();
  for (const char* local_version : {"2024.11.3 ", "2024.11.3\t", "2024.11.30", "2024.11", "2024.11.3"}) {
    Manifest local = served();
    local.version = local_version;
    write_local(serialize_manifest(local));
    EXPECT_EQ(check(), std::string(local_version) == "2024.11.3" ? "false" : "true") << '"' << local_version << '"';
  }
  Manifest local = served();
  local.version = "2024.11.3";
  for (auto& c : local.version) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  local.version = "V" + local.version;
  write_local(serialize_manifest(local));
  EXPECT_EQ(check(), "true");
}

TEST_F(CheckTest, EqualVersionsLookOnlyForMissingManagedFiles) {
  write_local(serialize_manifest(served()));
  install_all();
  // Contents and sizes play no part.
  fakeworld::write_file(folders.instance / "mods" / "sodium-1.0.jar", "changed");
  EXPECT_EQ(check(), "false");
  // A missing unmanaged file: no effect. A folder at a target counts as present.
  fs::remove(folders.instance / "config" / "pack-notes.txt");
  fs::remove(folders.instance / "emotes" / "wave.json");
  fs::create_directories(folders.instance / "emotes" / "wave.json");
  EXPECT_EQ(check(), "false");
  // A missing managed file: true.
  fs::remove(folders.instance / "shaderpacks" / "clear-sky.zip");
  EXPECT_EQ(check(), "true");
}

TEST_F(CheckTest, OnlyTheServersListIsWalked) {
  install_all();
  Manifest local = served();
  FileEntry extra = local.files.front();
  extra.path = "mods/only-in-local.jar";
  local.files.push_back(extra);
  write_local(serialize_manifest(local));
  EXPECT_EQ(check(), "false");
}

TEST_F(CheckTest, EntriesWithoutATargetAreSkipped) {
  fakeworld::ContentPack pack = server.pack();
  fakeworld::PackFile escaping = pack.files.front();
  escaping.path = "../../outside.jar";
  pack.files.push_back(escaping);
  server.publish(pack);
  install_all();
  fs::remove(tmp.path() / "outside.jar");
  write_local(serialize_manifest(served()));
  EXPECT_EQ(check(), "false");
}

TEST_F(CheckTest, FailuresAreAnsweredAsFailures) {
  // The server's error page: a failure, also with a local copy.
  server.serve_manifest("<html>Service Unavailable</html>", 503);
  EXPECT_EQ(check(), "failed: expected value at line 1 column 1");
  EXPECT_TRUE(fs::is_directory(folders.meta));  // created before the fetch
  EXPECT_FALSE(fs::exists(local_manifest_path(folders.meta)));
  // An error status with a valid manifest: used.
  server.serve_manifest(server.manifest_text(), 500);
  EXPECT_EQ(check(), "true");
  // A damaged local copy, once the server answered.
  write_local("{\"version\":");
  EXPECT_EQ(check(), "failed: EOF while parsing a value at line 1 column 11");
  // The server is asked first: its failure wins over a damaged copy.
  std::string dead;
  {
    ContentServer gone;
    dead = gone.base_url();
  }
  mirvane::Endpoints ep = mirvane::Endpoints::defaults();
  ep.modpack = dead;
  auto r = check_manifest_update(folders, ep);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "error sending request for url (" + dead + "/manifest.json)");
  // The meta folder cannot be made (a file stands in its way).
  fs::remove_all(folders.meta);
  fakeworld::write_file(folders.meta, "a file");
  EXPECT_EQ(check(), "failed: File exists (os error 17)");
}

}  // namespace
