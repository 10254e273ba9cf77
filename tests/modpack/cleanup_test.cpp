// Removal of untracked files: what is removed, what is kept, links, and what is logged.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mirvane/modpack/cleanup.h"
#include "tests/fakeworld/fixtures.h"
#include "tests/modpack/recorder.h"
#include "tests/support/owners.h"

namespace {

namespace fs = std::filesystem;
using namespace mirvane::modpack;

// Every entry is filed under directory mods; tests that need another directory change it
// afterwards.
Manifest manifest_of(const std::vector<std::string>& paths) {
  Manifest m;
  m.version = "1";
  for (const auto& p : paths) {
    FileEntry e;
    e.path = p;
    e.directory = "mods";
    e.hash = "00000000";
    e.url = "http://127.0.0.1:9/x";
    m.files.push_back(e);
  }
  return m;
}

// Sorting lets directory walks, whose order is unspecified, compare with fixed lists.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Every non-folder entry under `root`, relative, '/'-separated, sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // Symlinks are listed whatever they point to, and a dangling link is not a folder, so both
    // kinds appear in the expected trees.
    if (!it->is_directory() || it->is_symlink()) out.push_back(it->path().lexically_relative(root).generic_string());
    // Not descending into a linked folder keeps files outside the instance out of the tree.
    if (it->is_symlink() && it->is_directory()) it.disable_recursion_pending();
  }
  return sorted(out);
}

TEST(TrackedPaths, ComponentsCompare) {
  const TrackedPaths tracked(manifest_of({"mods/a.jar", "mods\\sub\\b.jar", "./mods//c.jar", "emotes/Wave.json"}));
  struct C {
    std::vector<std::string> components;
    bool kept;
  };
  // A lookup compares whole component lists exactly. Case counts (A.jar, Wave.json), the full path
  // must match rather than just the file name, and a queried component is not split again, so
  // sub\b.jar given as one component misses.
  const std::vector<C> cases = {
      {{"mods", "a.jar"}, true},         {{"mods", "sub", "b.jar"}, true}, {{"mods", "c.jar"}, true},
      {{"mods", ".", "a.jar"}, true},    {{"mods", "A.jar"}, false},       {{"emotes", "wave.json"}, false},
      {{"mods", "sub", "a.jar"}, false}, {{"a.jar"}, false},               {{"mods", "sub\\b.jar"}, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& s : c.components) shown += s + "|";
    EXPECT_EQ(tracked.contains(c.components), c.kept) << shown;
  }
}

TEST(CleanManagedFolders, RemovesUntrackedFilesOnly) {
  fakeworld::TempFolder tmp("modpack-clean-");
  const fs::path instance = tmp.path() / "instance";
  const fs::path outside = tmp.path() / "outside";
  fakeworld::write_file(outside / "precious.txt", "x");
  fakeworld::write_file(outside / "dir" / "inner.txt", "x");
  // Files go into scanned folders (mods, shaderpacks, emotes) and unscanned places (config, saves,
  // the instance root). Every file outside the scanned folders remains, tracked or not.
  for (const char* f : {"mods/a.jar", "mods/old.jar", "mods/sub/b.jar", "mods/sub/stale.jar", "shaderpacks/s.zip",
                        "emotes/e.json", "config/c.toml", "saves/w.dat", "loose.txt"}) {
    fakeworld::write_file(instance / f, "x");
  }
  fs::create_directories(instance / "mods" / "empty");
  fs::create_symlink(outside / "precious.txt", instance / "mods" / "link-to-file.jar");  // judged like a file
  fs::create_directory_symlink(outside / "dir", instance / "mods" / "link-to-dir");      // neither walked nor removed
  fs::create_symlink(outside / "gone", instance / "mods" / "dangling");                   // not a file: kept
  ASSERT_EQ(::mkfifo((instance / "mods" / "pipe").c_str(), 0600), 0);                    // not a file: kept

  // Listed under another category, lying in mods: kept. Listed with '\': kept.
  Manifest m = manifest_of({"mods/a.jar", "mods\\sub\\b.jar", "config/c.toml"});
  m.files.back().directory = "config";
  // The copied entry becomes shaderpacks/s.zip with no directory and is still kept, so tracking
  // goes by path, not by the directory field.
  m.files.push_back(m.files.front());
  m.files.back().path = "shaderpacks/s.zip";
  m.files.back().directory = std::nullopt;

  modpack_test::Recorder rec;
  clean_managed_folders(instance, TrackedPaths(m), rec.events());

  // In mods, the tracked files, the folder link, the dangling link and the pipe remain; old.jar,
  // sub/stale.jar and the file link are removed.
  EXPECT_EQ(tree(instance), sorted({"config/c.toml", "loose.txt", "mods/a.jar", "mods/dangling", "mods/link-to-dir",
                                    "mods/pipe", "mods/sub/b.jar", "saves/w.dat", "shaderpacks/s.zip"}));
  EXPECT_TRUE(fs::is_directory(instance / "mods" / "empty"));  // folders stay
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));            // only the link went
  EXPECT_TRUE(fs::exists(outside / "dir" / "inner.txt"));

  // The walk order within a folder is the listing's; compare the lines as a set, the scans in order.
  std::vector<std::string> scans, removals;
  // Lines starting with INFO Scanning go to scans and all others to removals. Scans follow the
  // fixed folder order mods, shaderpacks, emotes.
  for (const auto& l : rec.lines) (l.rfind("INFO Scanning", 0) == 0 ? scans : removals).push_back(l);
  EXPECT_EQ(scans, (std::vector<std::string>{"INFO Scanning mods for untracked files...",
                                             "INFO Scanning shaderpacks for untracked files...",
                                             "INFO Scanning emotes for untracked files..."}));
  // Logged paths are relative to the instance and joined with backslashes.
  EXPECT_EQ(sorted(removals), sorted({"INFO Removing untracked file: mods\\old.jar",
                                      "INFO Removing untracked file: mods\\sub\\stale.jar",
                                      "INFO Removing untracked file: mods\\link-to-file.jar",
                                      "INFO Removing untracked file: emotes\\e.json"}));
  // Cleanup reports here through log lines alone and sends no progress events.
  EXPECT_TRUE(rec.progress.empty());
}

// A second sync's download under way (its owner runs) is neither removed nor mentioned; what a
// killed sync left is an untracked file like any other.
TEST(CleanManagedFolders, TemporariesOfARunningLauncherStay) {
  fakeworld::TempFolder tmp("modpack-clean-");
  const fs::path instance = tmp.path() / "instance";
  ostrel::testing::RunningOwner other;
  const std::string self = std::to_string(::getpid()), dead = ostrel::testing::kDeadOwner;
  // Temporary names end in -PID-N. Files whose PID belongs to a live process, this test's own or
  // another's, are kept even though no entry tracks them, and they are not logged.
  const std::vector<std::string> running = {"mods/x.jar.part-" + self + "-0", "mods/sub/y.jar.part-" + other.pid() + "-7",
                                            "emotes/.z.json.tmp-" + other.pid() + "-1"};
  for (const auto& f : running) fakeworld::write_file(instance / f, "under way");
  // kDeadOwner names no running process, so this part file is removed like any untracked file.
  fakeworld::write_file(instance / "mods" / ("x.jar.part-" + dead + "-3"), "left by a killed sync");

  modpack_test::Recorder rec;
  clean_managed_folders(instance, TrackedPaths(manifest_of({"mods/x.jar"})), rec.events());
  EXPECT_EQ(tree(instance), sorted(running));
  // No shaderpacks folder exists here, and a missing folder is passed over without a scan line.
  EXPECT_EQ(rec.lines, (std::vector<std::string>{
                           "INFO Scanning mods for untracked files...",
                           "INFO Removing untracked file: mods\\x.jar.part-" + dead + "-3",
                           "INFO Scanning emotes for untracked files...",
                       }));
}

TEST(CleanManagedFolders, MissingAndLinkedFoldersAreLeftAlone) {
  fakeworld::TempFolder tmp("modpack-clean-");
  const fs::path instance = tmp.path() / "instance";
  const fs::path elsewhere = tmp.path() / "elsewhere";
  fakeworld::write_file(elsewhere / "keep.jar", "x");
  fs::create_directories(instance);
  // The link is neither scanned nor followed, so keep.jar survives even though the manifest tracks
  // nothing.
  fs::create_directory_symlink(elsewhere, instance / "mods");  // a managed folder that is a link

  modpack_test::Recorder rec;
  clean_managed_folders(instance, TrackedPaths(manifest_of({})), rec.events());
  EXPECT_TRUE(rec.lines.empty()) << rec.lines.front();
  EXPECT_TRUE(fs::exists(elsewhere / "keep.jar"));
}

TEST(CleanManagedFolders, FailuresAreLoggedAndTheNextFolderFollows) {
  fakeworld::TempFolder tmp("modpack-clean-");
  const fs::path instance = tmp.path() / "instance";
  // mods is a regular file, so listing it fails. The failure is logged as an ERROR with the OS
  // message, and the walk goes on to emotes instead of stopping.
  fakeworld::write_file(instance / "mods", "a file where the folder should be");
  fakeworld::write_file(instance / "emotes" / "stale.json", "x");

  modpack_test::Recorder rec;
  clean_managed_folders(instance, TrackedPaths(manifest_of({})), rec.events());
  EXPECT_EQ(rec.lines, (std::vector<std::string>{
                           "INFO Scanning mods for untracked files...",
                           "ERROR Failed to cleanup directory mods: Not a directory (os error 20)",
                           "INFO Scanning emotes for untracked files...",
                           "INFO Removing untracked file: emotes\\stale.json",
                       }));
  EXPECT_FALSE(fs::exists(instance / "emotes" / "stale.json"));
}

TEST(RemoveUntrackedFiles, ListingFailureIsAnswered) {
  fakeworld::TempFolder tmp("modpack-clean-");
  modpack_test::Recorder rec;
  // The first argument is the folder to scan and the second the instance root. Scanning a folder
  // that does not exist gives the OS error as the result.
  auto r = remove_untracked_files(tmp.path() / "instance" / "mods", tmp.path() / "instance",
                                  TrackedPaths(manifest_of({})), rec.events());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "No such file or directory (os error 2)");
}

}  // namespace
