// The whole Forge and NeoForge merge against the fake NeoForge Maven: the installer fetched and
// verified once, its documents kept under the root, its data files and Maven tree unpacked; which
// jars already in the temporary folder are trusted; and what each failure says.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

#include "mirvane/core/maven.h"
#include "mirvane/install/config.h"
#include "mirvane/install/emitter.h"
#include "mirvane/loader/installer_merge.h"
#include "mirvane/metadata/version_meta.h"
#include "platform/fs.h"
#include "tests/archive/zip_writer.h"
#include "tests/fakeworld/fixtures.h"
#include "tests/fakeworld/neoforge_maven.h"
#include "tests/support/owners.h"

namespace {

namespace fs = std::filesystem;
namespace vj = mirvane::metadata::version_json;
using namespace mirvane::loader;
using archive_test::read_file;
using archive_test::write_file;
using fakeworld::NeoForgeMaven;

constexpr const char* kId = "1.21.1-21.1.215";
constexpr const char* kInstallerPath = "/releases/net/neoforged/neoforge/21.1.215/neoforge-21.1.215-installer.jar";

// Parses a minimal vanilla profile whose two libraries include jopt-simple 5.0.4, so the first
// test can see which vanilla entry survives the merge. A parse failure marks the test failed, and
// an empty VersionMeta is returned so the test can still run.
vj::VersionMeta vanilla() {
  auto r = vj::parse_version_meta(R"({
    "id":"1.21.1","type":"release","mainClass":"net.minecraft.client.main.Main","assets":"17","releaseTime":"r","time":"t",
    "assetIndex":{"id":"17","sha1":"a","size":1,"url":"https://meta/17.json"},
    "downloads":{"client":{"sha1":"c","size":1,"url":"https://c"},"server":{"sha1":"s","size":1,"url":"https://s"}},
    "arguments":{"game":["--username","${auth_player_name}"],"jvm":["-cp","${classpath}"]},
    "libraries":[{"name":"net.sf.jopt-simple:jopt-simple:5.0.4"},{"name":"com.mojang:logging:1.2.7"}]})");
  EXPECT_TRUE(r) << r.error().display();
  return r ? *r : vj::VersionMeta{};
}

class InstallerMergeWorld : public ::testing::Test {
 protected:
  // Both loader endpoints point at the same fake server, so either flavor resolves there. The
  // temporary folder exists before any merge because the installer jar is written into it. The
  // listener decodes every progress payload and appends it under mutex_, so a test body holding
  // the same lock reads a settled list.
  void SetUp() override {
    config_.root_dir = tmp_.path() / "meta";
    config_.version = "1.21.1";
    config_.endpoints.neoforge_maven = maven_.base_url();
    config_.endpoints.forge_maven = maven_.base_url();
    fs::create_directories(temp());
    emitter_ = mirvane::install::GameEventEmitter::create();
    emitter_->listen(mirvane::install::EmitterEvent::SingleDownloadProgress, [this](std::string_view payload) {
      auto p = mirvane::install::decode_single_download_progress(payload);
      // An ASSERT inside the lambda returns only from the lambda: a payload that fails to decode
      // marks the test failed and is not recorded.
      ASSERT_TRUE(p);
      std::lock_guard lock(mutex_);
      events_.push_back(*p);
    });
  }

  fs::path temp() const { return tmp_.path() / "temp"; }
  fs::path jar() const { return temp() / (std::string("neoforge-") + kId + ".jar"); }
  // The folder where the merge keeps the installer profile and version documents for this id,
  // under the loader's hidden profiles folder in the root.
  fs::path cache() const { return config_.root_dir / ".neoforge/profiles" / kId; }
  fs::path libraries() const { return config_.root_dir / "libraries"; }
  // These count requests for the jar and for its ".sha1" neighbour on the fake server, which tells
  // a download apart from a mere check of a kept jar.
  std::size_t jar_requests() { return maven_.server().requests(kInstallerPath); }
  std::size_t sha1_requests() { return maven_.server().requests(std::string(kInstallerPath) + ".sha1"); }

  // Every merge in these tests goes through here with a 500 ms idle timeout, so the stalled-body
  // row in Failures ends after half a second without data.
  mirvane::install::MergeResult merge(const InstallerFlavor& flavor = neoforge_installer()) {
    InstallerDownloadOptions download;
    download.idle_timeout = std::chrono::milliseconds(500);
    return merge_installer(flavor, NeoForgeMaven::kLoaderVersion, config_, vanilla(), emitter_.get(), temp(), download);
  }

  std::vector<std::string> temp_files() const { return archive_test::tree(temp()); }

  archive_test::TempDir tmp_;
  NeoForgeMaven maven_;
  mirvane::install::Config config_;
  std::shared_ptr<mirvane::install::GameEventEmitter> emitter_;
  // Guards events_, which the progress listener fills and the tests read.
  std::mutex mutex_;
  std::vector<mirvane::install::SingleDownloadProgress> events_;
};

TEST_F(InstallerMergeWorld, FreshRootFetchesTheInstallerOnce) {
  auto merged = merge();
  ASSERT_TRUE(merged) << merged.error().display();

  // A fresh root asks once for the jar and once for its checksum. The jar is left readable by its
  // owner alone, and it is the only file in the temporary folder.
  EXPECT_EQ(jar_requests(), 1u);
  EXPECT_EQ(sha1_requests(), 1u);
  EXPECT_EQ(read_file(jar()), maven_.installer_bytes());
  EXPECT_TRUE(ostrel::is_private_regular_file(jar()));
  EXPECT_EQ(temp_files(), std::vector<std::string>{std::string("neoforge-") + kId + ".jar"});

  // Both documents are copied out of the jar byte for byte into the cache folder. The data file
  // behind BINPATCH is stored under the libraries folder as an artifact of its own.
  EXPECT_EQ(read_file(cache() / (std::string("installer-") + kId + ".json")), maven_.install_profile_json());
  EXPECT_EQ(read_file(cache() / (std::string("version-") + kId + ".json")), maven_.version_json());
  EXPECT_EQ(read_file(libraries() / "com/pernath/mirvane/neoforge-installer-extracts/1.21.1/"
                                    "neoforge-installer-extracts-1.21.1-client.lzma"),
            NeoForgeMaven::client_data());
  // Each library embedded in the installer is unpacked at its Maven path below libraries.
  for (const auto& coordinate : maven_.embedded_libraries()) {
    SCOPED_TRACE(coordinate);
    EXPECT_EQ(read_file(libraries() / *mirvane::maven_name_to_path(coordinate)), maven_.library_bytes(coordinate));
  }

  ASSERT_TRUE(merged->data);
  // The client BINPATCH value becomes the bracketed coordinate of the extracted file, while the
  // server side keeps the installer's own path. MINECRAFT_JAR names the jar in the version folder
  // called after the id.
  EXPECT_EQ(merged->data->at("BINPATCH").client, "[com.pernath.mirvane:neoforge-installer-extracts:1.21.1:client@lzma]");
  EXPECT_EQ(merged->data->at("BINPATCH").server, "/data/server.lzma");
  EXPECT_EQ(merged->data->at("MINECRAFT_JAR").client,
            (config_.root_dir / "versions" / kId / (std::string(kId) + ".jar")).string());
  ASSERT_TRUE(merged->processors);
  EXPECT_EQ(merged->processors->size(), 2u);
  EXPECT_EQ(merged->main_class, NeoForgeMaven::kMainClass);
  EXPECT_EQ(merged->libraries.front().name, "com.mojang:logging:1.2.7") << "jopt-simple 5.0.4 is replaced";

  // One event per piece, each naming the jar, the last with the whole length.
  std::lock_guard lock(mutex_);
  // Without this check, the loop below would pass when no event arrived at all.
  ASSERT_FALSE(events_.empty());
  for (const auto& e : events_) {
    EXPECT_EQ(e.path, jar().string());
    EXPECT_EQ(e.total, maven_.installer_bytes().size());
  }
  EXPECT_EQ(events_.back().received, maven_.installer_bytes().size());
}

TEST_F(InstallerMergeWorld, ATrustedJarIsVerifiedAndKept) {
  ASSERT_TRUE(merge());
  // The counts and events are reset, so only the second merge is measured.
  maven_.server().reset_counts();
  events_.clear();
  auto again = merge();
  ASSERT_TRUE(again) << again.error().display();
  // A kept jar that matches the published checksum is not downloaded again. The checksum itself is
  // still fetched, and no progress events are emitted.
  EXPECT_EQ(jar_requests(), 0u);
  EXPECT_EQ(sha1_requests(), 1u) << "the kept jar is checked against the published SHA-1";
  EXPECT_TRUE(events_.empty());
}

TEST_F(InstallerMergeWorld, CachedDocumentsStillNeedTheJar) {
  ASSERT_TRUE(merge());
  // With the cached documents left in place but the jar and the unpacked libraries removed, the
  // merge still fetches the jar once, because the data files come only from it.
  fs::remove(jar());
  fs::remove_all(libraries());
  maven_.server().reset_counts();
  auto again = merge();
  ASSERT_TRUE(again) << again.error().display();
  EXPECT_EQ(jar_requests(), 1u);
  EXPECT_TRUE(fs::exists(libraries() / "com/pernath/mirvane/neoforge-installer-extracts/1.21.1/"
                                       "neoforge-installer-extracts-1.21.1-client.lzma"));
}

TEST_F(InstallerMergeWorld, DamagedCachedDocumentsAreTakenFromTheJarAgain) {
  ASSERT_TRUE(merge());
  const fs::path copies[] = {cache() / (std::string("installer-") + kId + ".json"),
                             cache() / (std::string("version-") + kId + ".json")};
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.filename().string());
    const std::string good = read_file(copy);
    // Each copy is cut in half in turn, and a merge must restore it from the jar. The second copy
    // is damaged only after the first has already been restored.
    write_file(copy, good.substr(0, good.size() / 2));  // cut short
    auto again = merge();
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_EQ(read_file(copy), good);
  }
}

// What killed merges left beside the jar in the shared temporary folder and beside the cached
// documents goes; another launcher's work under way, and other programs' files, stay.
TEST_F(InstallerMergeWorld, LeftoversOfKilledMergesAreRemoved) {
  ASSERT_TRUE(merge());
  // Part files carry an owner id and a counter after ".part-". Only the dead owner's files that
  // belong to this jar or to these documents are expected to go.
  ostrel::testing::RunningOwner other;
  const std::string dead = ostrel::testing::kDeadOwner;
  const std::string jar_name = jar().filename().string();
  const fs::path leftovers[] = {
      temp() / (jar_name + ".part-" + dead + "-0"),
      cache() / (std::string("installer-") + kId + ".json.part-" + dead + "-1"),
  };
  const fs::path kept[] = {
      temp() / (jar_name + ".part-" + other.pid() + "-2"),
      temp() / ("someone-else.jar.part-" + dead + "-3"),  // the folder is shared: not the jar's
      cache() / (std::string("version-") + kId + ".json.part-" + other.pid() + "-4"),
  };
  for (const auto& f : leftovers) write_file(f, "half");
  for (const auto& f : kept) write_file(f, "keep");
  auto again = merge();
  ASSERT_TRUE(again) << again.error().display();
  for (const auto& f : leftovers) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : kept) EXPECT_EQ(read_file(f), "keep") << f;
}

TEST_F(InstallerMergeWorld, JarsNotToTrustAreReplaced) {
  struct Row {
    const char* what;
    // Each row plants something at the jar path before a merge from scratch. Every kind must lead
    // to exactly one download and leave a private regular file with the right bytes.
    void (*plant)(const fs::path& jar, const std::string& good);
  };
  const Row rows[] = {
      {"other bytes", [](const fs::path& jar, const std::string&) { write_file(jar, "a planted jar"); }},
      {"a link to a good copy",
       [](const fs::path& jar, const std::string& good) {
         // The link's target holds the correct bytes, so only the link itself makes the jar
         // untrusted. The merge must leave a plain file in its place.
         write_file(jar.string() + ".copy", good);
         fs::create_symlink(jar.string() + ".copy", jar);
       }},
      {"good bytes anyone may write",
       [](const fs::path& jar, const std::string& good) {
         // The bytes are correct; only the world-writable mode set next makes the jar untrusted.
         write_file(jar, good);
         ::chmod(jar.c_str(), 0666);
       }},
      {"good bytes the group may write",
       [](const fs::path& jar, const std::string& good) {
         // The bytes are correct; only the group-writable mode set next makes the jar untrusted.
         write_file(jar, good);
         ::chmod(jar.c_str(), 0664);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The temporary folder and the root are wiped, so the single request counted below belongs to
    // this row alone.
    fs::remove_all(temp());
    fs::create_directories(temp());
    fs::remove_all(config_.root_dir);
    row.plant(jar(), maven_.installer_bytes());
    maven_.server().reset_counts();
    auto merged = merge();
    ASSERT_TRUE(merged) << merged.error().display();
    EXPECT_EQ(jar_requests(), 1u);
    EXPECT_FALSE(fs::is_symlink(jar()));
    EXPECT_TRUE(ostrel::is_private_regular_file(jar()));
    EXPECT_EQ(read_file(jar()), maven_.installer_bytes());
  }
}

TEST_F(InstallerMergeWorld, Failures) {
  const std::string url = maven_.installer_url();
  const std::string sha1_path = std::string(kInstallerPath) + ".sha1";
  struct Row {
    const char* what;
    std::function<void()> arrange;
    std::string expected;  // display text, or its beginning when it ends with "..."
    bool jar_left = false;
  };
  const std::vector<Row> rows = {
      {"no published checksum", [&] { maven_.server().set_fault(sha1_path, fakeworld::Fault::error_status(404)); },
       "Operation failed: no published SHA-1 for " + url + " (404 Not Found)"},
      {"a checksum that is none", [&] { maven_.server().serve(sha1_path, "<html>not here</html>"); },
       "Operation failed: the published SHA-1 for " + url + " is not a SHA-1"},
      {"damaged bytes", [&] { maven_.server().set_fault(kInstallerPath, fakeworld::Fault::corrupt()); },
       "Download failed with status code: SHA-1 mismatch for " + url + ": expected " +
           fakeworld::sha1_hex(maven_.installer_bytes()) + ", got ..."},
      {"no installer", [&] { maven_.server().set_fault(kInstallerPath, fakeworld::Fault::error_status(404)); },
       "Download failed with status code: 404 Not Found"},
      {"a stalled body", [&] { maven_.server().set_fault(kInstallerPath, fakeworld::Fault::stall()); },
       "Timeout error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(temp());
    fs::create_directories(temp());
    fs::remove_all(config_.root_dir);
    maven_.server().clear_faults();
    // Every row starts with faults cleared and the correct checksum served, and arrange then
    // breaks one thing. Each message therefore comes from that one change.
    maven_.server().serve(sha1_path, fakeworld::sha1_hex(maven_.installer_bytes()));
    row.arrange();
    auto merged = merge();
    ASSERT_FALSE(merged);
    const std::string& e = row.expected;
    // A trailing "..." marks a text whose end varies, here the hash of the corrupted bytes. Only
    // the part before it is compared.
    if (e.size() > 3 && e.substr(e.size() - 3) == "...") {
      EXPECT_EQ(merged.error().display().substr(0, e.size() - 3), e.substr(0, e.size() - 3));
    } else {
      EXPECT_EQ(merged.error().display(), e);
    }
    // Whatever failed, the temporary folder must end up empty.
    EXPECT_EQ(temp_files(), std::vector<std::string>{}) << "no jar and no partial file";
  }
  maven_.server().clear_faults();
}

TEST_F(InstallerMergeWorld, ForgeUsesItsOwnNamesAndTheVersionId) {
  // The forge flavor asks for a path built from the full id rather than the loader version. The
  // test serves the installer and its checksum there itself.
  const std::string forge_path = std::string("/net/minecraftforge/forge/") + kId + "/forge-" + kId + "-installer.jar";
  maven_.server().serve(forge_path, maven_.installer_bytes());
  maven_.server().serve(forge_path + ".sha1", fakeworld::sha1_hex(maven_.installer_bytes()));
  auto merged = merge(forge_installer());
  ASSERT_TRUE(merged) << merged.error().display();
  EXPECT_EQ(maven_.server().requests(forge_path), 1u);
  // The jar, the profile folder and the extracts artifact all carry the forge names.
  EXPECT_TRUE(fs::exists(temp() / (std::string("forge-") + kId + ".jar")));
  EXPECT_TRUE(fs::exists(config_.root_dir / ".forge/profiles" / kId / (std::string("version-") + kId + ".json")));
  EXPECT_EQ(merged->data->at("BINPATCH").client, "[com.pernath.mirvane:forge-installer-extracts:1.21.1:client@lzma]");
}

TEST_F(InstallerMergeWorld, VersionNames) {
  // A version name takes the id's place in the jar name, in the cache folder and in the document
  // name.
  config_.version_name = "modded";
  ASSERT_TRUE(merge());
  EXPECT_TRUE(fs::exists(temp() / "neoforge-modded.jar"));
  EXPECT_TRUE(fs::exists(config_.root_dir / ".neoforge/profiles/modded/installer-modded.json"));

  // A name that would climb out of its folder makes the merge fail, and the message quotes the
  // name.
  config_.version_name = "../../escape";
  auto merged = merge();
  ASSERT_FALSE(merged);
  EXPECT_EQ(merged.error().display(), "path escapes its folder: ../../escape");
}

}  // namespace
