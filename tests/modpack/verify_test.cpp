// Verification of the installed modpack against the local copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "mirvane/modpack/crc.h"
#include "mirvane/modpack/verify.h"
#include "platform/fs.h"
#include "tests/fakeworld/fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace mirvane::modpack;

// One file to install: its path relative to the instance, the manifest's directory member and the
// contents.
struct Installed {
  std::string path;
  std::optional<std::string> directory;
  std::string bytes;
};

// Each test gets fresh instance and meta folders, set up the way the update lays them out.
class VerifyTest : public ::testing::Test {
 protected:
  fakeworld::TempFolder tmp{"modpack-verify-"};
  ModpackFolders folders{tmp.path() / "instances" / "OstrelInstance", tmp.path() / "meta"};

  // Installs the files and writes a local copy that lists them with their true checksums.
  Manifest install(const std::vector<Installed>& files) {
    // Each entry gets the file's real size and its crc32_hex, so a freshly installed pack always
    // verifies.
    Manifest m;
    m.version = "1";
    for (const auto& f : files) {
      fakeworld::write_file(folders.instance / f.path, f.bytes);
      FileEntry e;
      e.path = f.path;
      e.directory = f.directory;
      e.size = f.bytes.size();
      e.hash = crc32_hex(f.bytes);
      e.url = "http://127.0.0.1:9/" + f.path;
      m.files.push_back(e);
    }
    write(m);
    return m;
  }
  void write(const Manifest& m) { fakeworld::write_file(local_manifest_path(folders.meta), serialize_manifest(m)); }

  // A rejection is shown with a "rejected:" prefix so that it can never be confused with a plain
  // true or false answer.
  std::string answer(unsigned threads = 0) {
    auto r = verify_modpack(folders, VerifyOptions{threads});
    if (!r) return "rejected: " + r.error().display();
    return *r ? "true" : "false";
  }
};

// Managed entries in all three folders, a nested file, an empty file, and one unmanaged config
// entry.
const std::vector<Installed> kPack = {
    {"mods/a.jar", "mods", "alpha"},
    {"mods/sub/b.jar", "mods", "beta"},
    {"shaderpacks/s.zip", "shaderpacks", "shader"},
    {"emotes/e.json", "emotes", "{}"},
    {"mods/empty.jar", "mods", ""},
    {"config/c.toml", "config", "conf"},
};

TEST_F(VerifyTest, IntactPackAndExtraFiles) {
  install(kPack);
  EXPECT_EQ(answer(), "true");
  // A file the local copy does not list changes nothing.
  fakeworld::write_file(folders.instance / "mods" / "extra.jar", "extra");
  EXPECT_EQ(answer(), "true");
  EXPECT_EQ(answer(1), "true");
}

TEST_F(VerifyTest, ChangedByteOrMissingFileGivesFalse) {
  install(kPack);
  // Changing the case of one letter keeps the size the same but changes the checksum.
  fakeworld::write_file(folders.instance / "mods" / "sub" / "b.jar", "betA");
  EXPECT_EQ(answer(), "false");
  EXPECT_EQ(answer(1), "false");
  // Installing again rewrites every file and the local copy, resetting the pack.
  install(kPack);
  fs::remove(folders.instance / "shaderpacks" / "s.zip");
  EXPECT_EQ(answer(), "false");
}

TEST_F(VerifyTest, OnlyManagedEntriesWithATargetCount) {
  Manifest m = install(kPack);
  // The missing config file, the target-less path and the "Mods" directory are all skipped, so the
  // pack still verifies.
  fs::remove(folders.instance / "config" / "c.toml");  // not managed
  FileEntry escaping = m.files.front();
  escaping.path = "../outside.jar";  // no target: skipped
  m.files.push_back(escaping);
  FileEntry other_case = m.files.front();
  other_case.path = "mods/never.jar";
  other_case.directory = "Mods";
  m.files.push_back(other_case);
  write(m);
  EXPECT_EQ(answer(), "true");
}

TEST_F(VerifyTest, HashesCompareAsExactText) {
  Manifest m = install(kPack);
  // The listed size is not checked; only the hash decides.
  m.files[0].size = 999;  // sizes are not looked at
  write(m);
  EXPECT_EQ(answer(), "true");
  // The hash is compared as exact text with crc32_hex's output. The upper-cased value, an empty
  // string and "0" all give false. When upper-casing changes nothing (all digits), the first
  // character is set to 'X'.
  for (std::string bad : {"UPPER", "", "0"}) {
    Manifest changed = m;
    std::string h = m.files[0].hash;
    if (bad == "UPPER") {
      for (auto& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (h == m.files[0].hash) h[0] = 'X';
    } else {
      h = bad;
    }
    changed.files[0].hash = h;
    write(changed);
    EXPECT_EQ(answer(), "false") << h;
  }
}

TEST_F(VerifyTest, NoLocalCopyOrNoManagedEntry) {
  // A missing local copy answers false, not an error. A copy with no managed entry answers true.
  EXPECT_EQ(answer(), "false");
  install({{"config/c.toml", "config", "conf"}});
  EXPECT_EQ(answer(), "true");
}

TEST_F(VerifyTest, RejectionsCarryTheFailureText) {
  // A local copy that cannot be read as a manifest is rejected with the reader's text.
  fakeworld::write_file(local_manifest_path(folders.meta), "{\"version\":\"1\"}");
  EXPECT_EQ(answer(), "rejected: missing field `files` at line 1 column 15");

  // A folder at a target: unreadable. A missing entry before it answers false first.
  install(kPack);
  fs::remove(folders.instance / "mods" / "a.jar");
  fs::create_directories(folders.instance / "mods" / "a.jar");
  EXPECT_EQ(answer(), "rejected: Is a directory (os error 21)");
  EXPECT_EQ(answer(1), "rejected: Is a directory (os error 21)");
  fs::remove_all(folders.instance / "mods" / "a.jar");
  install(kPack);
  fs::remove(folders.instance / "mods" / "sub" / "b.jar");
  fs::create_directories(folders.instance / "mods" / "sub" / "b.jar");
  fakeworld::write_file(folders.instance / "mods" / "a.jar", "changed");
  // Entries are checked in manifest order, so the changed a.jar answers false before the folder at
  // b.jar is reached.
  EXPECT_EQ(answer(), "false");  // a.jar (first) differs before b.jar (second) is unreadable

  // A pipe is not opened: it would wait for a writer. (Should it wait, opening the pipe for
  // writing and closing it again lets it go on.)
  fs::remove_all(folders.instance);
  install(kPack);
  const fs::path pipe = folders.instance / "mods" / "a.jar";
  fs::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  // Verification runs on another thread so that the test can free it if opening the pipe blocks.
  auto verdict = std::async(std::launch::async, [&] { return answer(); });
  if (verdict.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "verification waits for a writer to the pipe";
    ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
  }
  // The pipe is refused as not a regular file.
  EXPECT_EQ(verdict.get(), "rejected: not a regular file");
}

TEST_F(VerifyTest, ManyFilesOnManyThreads) {
  std::vector<Installed> many;
  // Three hundred files of 0 to 2093 bytes (i times 7), checked on 8 threads. Changing one of them
  // must give false.
  for (int i = 0; i < 300; ++i) many.push_back({"mods/m" + std::to_string(i) + ".jar", "mods", std::string(i * 7, 'a' + i % 26)});
  install(many);
  EXPECT_EQ(answer(8), "true");
  fakeworld::write_file(folders.instance / "mods" / "m250.jar", "x");
  EXPECT_EQ(answer(8), "false");
}

}  // namespace
