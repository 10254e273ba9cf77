// install_game with the NeoForge loader against the loopback fakes (the game's world and the
// NeoForge Maven): the installer fetched and verified, the loader's libraries downloaded or taken
// from the installer, the client processor run once with its output in place and its success
// stored, the server processor skipped; a second install runs no processor and fetches nothing
// from the loader's repository.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "mirvane/core/maven.h"
#include "mirvane/install/config.h"
#include "mirvane/install/install_game.h"
#include "mirvane/launch/game_process.h"
#include "mirvane/loader/neoforge/neoforge.h"
#include "mirvane/metadata/version_meta.h"
#include "tests/archive/zip_writer.h"
#include "tests/fakeworld/fakeworld.h"
#include "tests/fakeworld/neoforge_maven.h"

namespace {

namespace fs = std::filesystem;
namespace vj = mirvane::metadata::version_json;
using archive_test::read_file;
using fakeworld::NeoForgeMaven;
using namespace mirvane::install;

constexpr const char* kId = "1.21.1-21.1.215";

class NeoForgeInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NeoForgeMaven::java_programs_available()) GTEST_SKIP() << "javac was not available at build time";
    // The installer jar goes to the system's temporary folder: this test's own.
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir_ = old;
    fs::create_directories(temp());
    ::setenv("TMPDIR", temp().c_str(), 1);
  }
  void TearDown() override {
    if (old_tmpdir_) {
      ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  fs::path temp() const { return tmp_.path() / "temp"; }
  fs::path root() const { return tmp_.path() / "meta"; }
  fs::path libraries() const { return root() / "libraries"; }

  Config config() const {
    Config c;
    c.root_dir = root();
    c.version = fakeworld::World::kVersion;
    c.runtime_dir = root() / "java_versions/default/bin";
    c.endpoints = world_.endpoints();
    c.endpoints.neoforge_maven = maven_.base_url();
    c.loader = mirvane::loader::box_neoforge_loader(NeoForgeMaven::kLoaderVersion);
    return c;
  }

  StepResult install() {
    InstallOptions o;
    o.downloads.retry_delay = std::chrono::milliseconds(20);
    return install_game(config(), nullptr, o);
  }

  std::string library_path(const std::string& coordinate) const {
    return (libraries() / *mirvane::maven_name_to_path(coordinate)).string();
  }

  // Requests the NeoForge Maven got for a coordinate's jar.
  std::size_t maven_requests(const std::string& coordinate) {
    return maven_.server().requests(maven_.library_url(coordinate).substr(maven_.base_url().size()));
  }

  archive_test::TempDir tmp_;
  fakeworld::World world_;
  NeoForgeMaven maven_;
  std::optional<std::string> old_tmpdir_;
};

TEST_F(NeoForgeInstall, FirstInstallRunsTheClientProcessorOnceAndStoresIt) {
  auto r = install();
  ASSERT_TRUE(r) << r.error().display();

  // The installer: fetched once, verified, kept in the temporary folder.
  EXPECT_EQ(maven_.server().requests("/releases/net/neoforged/neoforge/21.1.215/neoforge-21.1.215-installer.jar"), 1u);
  EXPECT_EQ(read_file(temp() / (std::string("neoforge-") + kId + ".jar")), maven_.installer_bytes());

  // The loader's libraries: downloaded once, or taken from the installer's maven/ tree.
  for (const auto& coordinate : maven_.downloaded_libraries()) {
    SCOPED_TRACE(coordinate);
    EXPECT_EQ(maven_requests(coordinate), 1u);
    EXPECT_EQ(read_file(library_path(coordinate)), maven_.library_bytes(coordinate));
  }
  for (const auto& coordinate : maven_.embedded_libraries()) {
    SCOPED_TRACE(coordinate);
    EXPECT_EQ(maven_requests(coordinate), 0u);
    EXPECT_EQ(read_file(library_path(coordinate)), maven_.library_bytes(coordinate));
  }

  // The client processor ran once, with its arguments filled in; the server one did not.
  EXPECT_EQ(read_file(root() / NeoForgeMaven::kRunsLog), "client\n");
  EXPECT_EQ(read_file(libraries() / NeoForgeMaven::kPatchedPath),
            "patched by the fake client processor\nside=client\nmcp='1.21.1-20240808.144430'\ndata=" +
                NeoForgeMaven::client_data() + "\nstamped by the processor library\n");

  // The stored profile: merged, with the success flags.
  auto stored = vj::parse_version_meta_str(read_file(root() / "versions" / kId / (std::string(kId) + ".json")));
  ASSERT_TRUE(stored) << stored.error().display();
  EXPECT_EQ(stored->main_class, NeoForgeMaven::kMainClass);
  ASSERT_TRUE(stored->processors);
  ASSERT_EQ(stored->processors->size(), 2u);
  EXPECT_EQ(stored->processors->at(0).jar, NeoForgeMaven::kServerProcessor);
  EXPECT_FALSE(stored->processors->at(0).success);
  EXPECT_EQ(stored->processors->at(1).jar, NeoForgeMaven::kClientProcessor);
  EXPECT_TRUE(stored->processors->at(1).success);
  std::vector<std::string> names;
  for (const auto& l : stored->libraries) names.push_back(l.name);
  EXPECT_EQ(std::count(names.begin(), names.end(), "net.sf.jopt-simple:jopt-simple:5.0.4"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), NeoForgeMaven::kReplacingLibrary), 1);
}

TEST_F(NeoForgeInstall, SecondInstallRunsNoProcessorAndFetchesNothingOfTheLoader) {
  ASSERT_TRUE(install());
  const auto patched = fs::last_write_time(libraries() / NeoForgeMaven::kPatchedPath);
  world_.reset_counts();
  maven_.server().reset_counts();

  auto r = install();
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(maven_.server().total_requests(), 0u);
  const auto metadata = world_.metadata_urls(ostrel::host_platform(), false);
  EXPECT_EQ(world_.total_requests(), metadata.size()) << "only the documents every install reads";
  EXPECT_EQ(read_file(root() / NeoForgeMaven::kRunsLog), "client\n");
  EXPECT_EQ(fs::last_write_time(libraries() / NeoForgeMaven::kPatchedPath), patched);
}

TEST_F(NeoForgeInstall, AFailedProcessorRunsAgainOnTheNextInstall) {
  ASSERT_TRUE(install());
  // The stored profile as step 5 writes it (no success yet), and the processor's input gone.
  const fs::path profile = root() / "versions" / kId / (std::string(kId) + ".json");
  auto stored = vj::parse_version_meta_str(read_file(profile));
  ASSERT_TRUE(stored);
  stored->processors->at(1).success = false;
  archive_test::write_file(profile, vj::serialize_version_meta(*stored));
  const fs::path data_file = libraries() / "com/pernath/mirvane/neoforge-installer-extracts/1.21.1/"
                                           "neoforge-installer-extracts-1.21.1-client.lzma";
  fs::remove(data_file);

  auto failed = install();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "Operation failed: Processor failed: data file missing: " + data_file.string() + "\n");
  auto still = vj::parse_version_meta_str(read_file(profile));
  ASSERT_TRUE(still);
  EXPECT_FALSE(still->processors->at(1).success) << "a failed install writes no flag";

  archive_test::write_file(data_file, NeoForgeMaven::client_data());
  ASSERT_TRUE(install());
  EXPECT_EQ(read_file(root() / NeoForgeMaven::kRunsLog), "client\nclient\n");
}

// The installed profile starts: the loader's main class from the universal jar finds the processor's
// output and starts the fake game with the merged game arguments.
TEST_F(NeoForgeInstall, TheModdedGameStarts) {
  ASSERT_TRUE(install());
  auto emitter = GameEventEmitter::create();
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  std::vector<std::string> lines;
  emitter->listen(EmitterEvent::Console, [&](std::string_view payload) {
    auto line = decode_console_payload(payload);
    std::lock_guard lock(mutex);
    if (line) lines.push_back(*line);
  });
  auto child = mirvane::launch::launch_game_process(config(), emitter, [&] {
    std::lock_guard lock(mutex);
    done = true;
    done_cv.notify_all();
  });
  ASSERT_TRUE(child) << child.error().display();
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done_cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; }));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Fake NeoForge launcher: patched jar present");
  const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("Fake game started"));
  EXPECT_TRUE(has("arg: --fml.neoForgeVersion"));
  EXPECT_TRUE(has("arg: 21.1.215"));
  EXPECT_TRUE(has("arg: forgeclient"));
}

}  // namespace
