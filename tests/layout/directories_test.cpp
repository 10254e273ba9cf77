/*
 * Checks how OstrelDirectories finds the launcher folder and the game root. make() resolves the
 * launcher folder from XDG_DATA_HOME or HOME, reads settings.json there as a pointer naming the
 * root, and derives every subfolder from that root without creating anything. ensure() then builds
 * the tree and writes the pointer file when it is missing. set_root_dir() validates a new root,
 * builds its tree and rewrites the pointer. Each test arranges the environment and files first,
 * then calls make(), and only then calls ensure() or set_root_dir().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "src/layout/directories.h"
#include "src/layout/pointer_file.h"
#include "tests/support/temp_home.h"

namespace ostrel::layout {
namespace {

namespace fs = std::filesystem;
using testing::TempHome;

// Creates the parent folders first so a pointer file can be planted before make() has created
// anything. The stream is binary, so a byte-order mark or a non-UTF-8 byte lands exactly as given.
void write_raw(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Reads in binary so the byte-for-byte comparisons see newlines and escapes exactly as written. A
// file that cannot be opened yields an empty string.
std::string read_raw(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a pointer file names as the root; blanks, nulls and unreadable files mean the default.
TEST(PointerFileTest, RootFromPointerFile) {
  // A non-blank string keeps its surrounding blanks and stays relative if relative. A one-string
  // array also counts. Blank or escaped white space, null, a missing member, a duplicate "path", a
  // non-string, trailing junk, a leading byte-order mark, bytes that are not UTF-8, a second array
  // element or an empty file all give launcher_dir.
  struct Case {
    std::string content;
    std::optional<std::string> root;  // nullopt: the default root (launcher_dir)
  } cases[] = {
      {R"({"path": "  D:\\Games  "})", "  D:\\Games  "},
      {R"({"path": "/srv/games"})", "/srv/games"},
      {R"({"path": "relative/root"})", "relative/root"},
      {R"({"path": ""})", std::nullopt},
      {R"({"path": "   "})", std::nullopt},
      {"{\"path\": \"\\t\\n\\r \\u00a0\\u3000\\u2028\\u205f\\u0085\"}", std::nullopt},
      {"{\"path\": \"\\u200b\"}", "\xE2\x80\x8B"},  // zero-width space is not white space
      {R"({"path": null})", std::nullopt},
      {"{}", std::nullopt},
      {"[null]", std::nullopt},
      {R"({"path": "D:\\Games", "theme": {"dark": [1, 2]}})", "D:\\Games"},
      {R"({"theme": 1, "path": "D:\\Games"})", "D:\\Games"},
      {R"(["D:\\Games"])", "D:\\Games"},
      {R"(["D:\\Games", 1])", std::nullopt},
      {"\xEF\xBB\xBF{\"path\": \"D:\\\\Games\"}", std::nullopt},  // byte-order mark
      {R"({"path": "a", "path": "b"})", std::nullopt},
      {R"({"path": 5})", std::nullopt},
      {R"({"path": "D:\\Games"} x)", std::nullopt},
      {"{\"path\": \"caf\xE9\"}", std::nullopt},  // not UTF-8
      {"", std::nullopt},
  };
  // Every case gets a fresh TempHome, so one case's pointer file never leaks into the next.
  for (const Case& c : cases) {
    TempHome home;
    testing::CurrentDirIn cwd(home.base());  // relative roots land in the temporary folder
    fs::path file = home.launcher_dir() / "settings.json";
    write_raw(file, c.content);
    auto dirs = OstrelDirectories::make();
    ASSERT_TRUE(dirs.ok());
    EXPECT_EQ(dirs->launcher_dir, home.launcher_dir());
    // native() is compared so the root is checked as the exact stored text, blanks included. The
    // streamed content names the failing case.
    EXPECT_EQ(dirs->root.native(), c.root ? *c.root : home.launcher_dir().native()) << c.content;
    // Reading never rewrites the file, and neither does ensure when the file exists.
    ASSERT_TRUE(dirs->ensure().ok());
    EXPECT_EQ(read_raw(file), c.content);
  }
}

// A folder named settings.json cannot be read as a pointer, so the root is the default. ensure()
// must neither fail nor replace that folder with a file.
TEST(PointerFileTest, FolderInPlaceOfTheFileMeansDefaultAndStays) {
  TempHome home;
  fs::create_directories(home.launcher_dir() / "settings.json");
  auto dirs = OstrelDirectories::make();
  ASSERT_TRUE(dirs.ok());
  EXPECT_EQ(dirs->root, home.launcher_dir());
  ASSERT_TRUE(dirs->ensure().ok());
  EXPECT_TRUE(fs::is_directory(home.launcher_dir() / "settings.json"));
}

TEST(DirectoriesTest, FirstRunCreatesTheTreeAndThePointerFile) {
  TempHome home;
  auto dirs = OstrelDirectories::make();
  ASSERT_TRUE(dirs.ok());
  const fs::path l = home.launcher_dir();
  EXPECT_FALSE(fs::exists(l)) << "make() must not create anything";

  // On first run the root equals launcher_dir, and every other path hangs off it: metadata under
  // meta, caches under caches, the single instance under instances/OstrelInstance.
  const OstrelDirectories& d = *dirs;
  EXPECT_EQ(d.root, l);
  EXPECT_EQ(d.meta, l / "meta");
  EXPECT_EQ(d.libraries, l / "meta" / "libraries");
  EXPECT_EQ(d.assets, l / "meta" / "assets");
  EXPECT_EQ(d.versions, l / "meta" / "versions");
  EXPECT_EQ(d.java_versions, l / "meta" / "java_versions");
  EXPECT_EQ(d.caches, l / "caches");
  EXPECT_EQ(d.icons, l / "caches" / "icons");
  EXPECT_EQ(d.screenshots, l / "caches" / "screenshots");
  EXPECT_EQ(d.instances, l / "instances");
  EXPECT_EQ(d.instance, l / "instances" / "OstrelInstance");

  ASSERT_TRUE(d.ensure().ok());
  // The mods, config and saves folders inside the instance have no field of their own, yet
  // ensure() must create them as well as every leaf field.
  for (const fs::path& p : {d.libraries, d.assets, d.versions, d.java_versions, d.icons, d.screenshots,
                            d.instance / "mods", d.instance / "config", d.instance / "saves"}) {
    EXPECT_TRUE(fs::is_directory(p)) << p;
  }
  // The first-run pointer file is two-space indented JSON naming the launcher folder itself, with
  // no trailing newline.
  EXPECT_EQ(read_raw(l / "settings.json"), "{\n  \"path\": \"" + l.string() + "\"\n}");
}

// XDG_DATA_HOME takes precedence over HOME, and the launcher folder is OstrelLauncher directly
// under it.
TEST(DirectoriesTest, XdgDataHomeWinsOverHome) {
  TempHome home;
  ::setenv("XDG_DATA_HOME", (home.base() / "xdg").c_str(), 1);
  auto dirs = OstrelDirectories::make();
  ASSERT_TRUE(dirs.ok());
  EXPECT_EQ(dirs->launcher_dir, home.base() / "xdg" / "OstrelLauncher");
}

// With HOME unset, make() has no base to build on and must fail with a non-empty message.
TEST(DirectoriesTest, NoApplicationDataFolderIsAnError) {
  TempHome home;
  ::unsetenv("HOME");
  auto dirs = OstrelDirectories::make();
  ASSERT_FALSE(dirs.ok());
  EXPECT_FALSE(dirs.error().empty());
}

TEST(SetRootDirTest, WritesTheIndentedPointerFileByteForByte) {
  struct Case {
    std::string root;
    std::string file;
  } cases[] = {
      {"D:\\Games", "{\n  \"path\": \"D:\\\\Games\"\n}"},
      {"games \"new\"", "{\n  \"path\": \"games \\\"new\\\"\"\n}"},
      {"with blanks  ", "{\n  \"path\": \"with blanks  \"\n}"},
      {"tab\tand\x01", "{\n  \"path\": \"tab\\tand\\u0001\"\n}"},
      {"caf\xC3\xA9/x", "{\n  \"path\": \"caf\xC3\xA9/x\"\n}"},
  };
  for (const Case& c : cases) {
    TempHome home;
    testing::CurrentDirIn cwd(home.base());  // relative roots land in the temporary folder
    auto dirs = OstrelDirectories::make();
    ASSERT_TRUE(dirs.ok());
    auto r = dirs->set_root_dir(c.root);
    ASSERT_TRUE(r.ok()) << r.error().display();
    // The stored root is the text passed in, trailing blanks included, and instance follows it at
    // once.
    EXPECT_EQ(dirs->root.native(), c.root);
    EXPECT_EQ(dirs->instance, fs::path(c.root) / "instances" / "OstrelInstance");
    EXPECT_EQ(read_raw(home.launcher_dir() / "settings.json"), c.file);
    // Every root here is relative on Linux and resolves against the current directory, which is
    // home.base() during the loop.
    EXPECT_TRUE(fs::is_directory(home.base() / c.root / "instances" / "OstrelInstance" / "saves")) << c.root;
  }
  // 1 brace + 1 newline + 2 spaces + 6 for "path" + colon and space 2 + 11 for the quoted value
  // with its doubled backslash + 1 newline + 1 brace = 25. This pins down that no trailing newline
  // is written.
  EXPECT_EQ(std::string("{\n  \"path\": \"D:\\\\Games\"\n}").size(), 25u);
}

TEST(SetRootDirTest, BlankPathIsRefusedAndNothingIsWritten) {
  // Blank strings, ASCII or made of the listed multibyte sequences, are refused before the disk is
  // touched. The error text is fixed, root stays as it was, and the launcher folder is never
  // created.
  for (std::string blank : {"", " ", "  \t\n", "\xE3\x80\x80", "\xC2\xA0 "}) {
    TempHome home;
    auto dirs = OstrelDirectories::make();
    ASSERT_TRUE(dirs.ok());
    auto before = dirs->root;
    auto r = dirs->set_root_dir(blank);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), "Root directory path is empty");
    EXPECT_EQ(dirs->root, before);
    EXPECT_FALSE(fs::exists(home.launcher_dir())) << "[" << blank << "]";
  }
}

// Linux paths are bytes. A root that is not UTF-8 cannot be stored: a U+FFFD copy in the
// pointer file would send the next command to another folder.
TEST(SetRootDirTest, RootThatIsNotUtf8IsNeverStored) {
  TempHome home;
  auto dirs = OstrelDirectories::make();
  // The byte 0xFF never occurs in UTF-8, so this root must be refused before any folder or pointer
  // file exists.
  auto r = dirs->set_root_dir(home.base() / "bad\xFFname");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "path contains invalid UTF-8 characters");
  EXPECT_FALSE(fs::exists(home.launcher_dir()));

  // The default root itself may not be UTF-8 (from XDG_DATA_HOME); ensure then leaves the
  // pointer file out, and the root stays the default.
  ::setenv("XDG_DATA_HOME", (home.base() / "d\xFF").c_str(), 1);
  // make() still succeeds on a non-UTF-8 base. ensure() builds the tree but leaves out the pointer
  // file, so a later make() falls back to the same default root.
  auto odd = OstrelDirectories::make();
  ASSERT_TRUE(odd->ensure().ok());
  EXPECT_TRUE(fs::is_directory(odd->instance / "saves"));
  EXPECT_FALSE(fs::exists(odd->settings_file()));
  EXPECT_EQ(OstrelDirectories::make()->root, odd->launcher_dir);
}

TEST(SetRootDirTest, FailedMoveKeepsTheOldPointer) {
  TempHome home;
  // A regular file named blocker makes any folder below it impossible to create, so the later move
  // fails while its tree is being built.
  write_raw(home.base() / "blocker", "a file");
  auto dirs = OstrelDirectories::make();
  ASSERT_TRUE(dirs.ok());
  ASSERT_TRUE(dirs->set_root_dir(home.base() / "first").ok());
  const std::string before = read_raw(home.launcher_dir() / "settings.json");

  // A second make() picks up the root from the pointer written by the first, so the file alone
  // carries the root between instances.
  auto again = OstrelDirectories::make();
  ASSERT_EQ(again->root, home.base() / "first");
  auto r = again->set_root_dir(home.base() / "blocker" / "games");
  ASSERT_FALSE(r.ok());
  // The OS error text is passed through, and the earlier pointer bytes must survive the failed
  // move unchanged.
  EXPECT_EQ(r.error().display(), "Not a directory (os error 20)");
  EXPECT_EQ(read_raw(home.launcher_dir() / "settings.json"), before);
  EXPECT_EQ(OstrelDirectories::make()->root, home.base() / "first");
}

TEST(SetRootDirTest, MissingPointerFileIsWrittenByEnsureEvenWhenTheMoveFails) {
  TempHome home;
  write_raw(home.base() / "blocker", "a file");
  auto dirs = OstrelDirectories::make();
  // No pointer file exists beforehand, and afterwards the test expects one naming the refused
  // root. With no earlier pointer to keep, the new one is written even though the tree could not
  // be built.
  auto r = dirs->set_root_dir(home.base() / "blocker" / "games");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(read_raw(home.launcher_dir() / "settings.json"),
            "{\n  \"path\": \"" + (home.base() / "blocker" / "games").string() + "\"\n}");
}

// Concurrent moves and reads: every read sees one whole pointer file, never a partial one.
TEST(SetRootDirTest, ConcurrentWritersNeverExposeAPartialFile) {
  TempHome home;
  std::vector<fs::path> roots;
  for (int i = 0; i < 4; ++i) roots.push_back(home.base() / ("root" + std::to_string(i)));
  // roots[0] is stored first, so the reader never starts against a missing pointer file, which
  // would rightly give the default root and count as bad.
  ASSERT_TRUE(OstrelDirectories::make()->set_root_dir(roots[0]).ok());
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (const fs::path& root : roots) {
    // Each writer takes its own root by value and builds a fresh OstrelDirectories each round, so
    // each round rewrites the shared pointer file: 4 threads × 30 rounds = 120 writes.
    threads.emplace_back([&, root] {
      for (int k = 0; k < 30; ++k) {
        auto d = OstrelDirectories::make();
        if (!d->set_root_dir(root).ok()) ++bad;
      }
    });
  }
  std::thread reader([&] {
    while (!stop) {
      // A partly written file would read as the default root or as a cut-off path.
      auto d = OstrelDirectories::make();
      // Any root outside the four written ones counts as a torn or lost pointer.
      if (std::find(roots.begin(), roots.end(), d->root) == roots.end()) ++bad;
    }
  });
  for (auto& t : threads) t.join();
  // stop is raised only after every writer has joined, so the reader overlaps all 120 writes.
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
  // No temporary files are left next to the pointer file.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(home.launcher_dir())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);  // settings.json alone: the roots lie elsewhere
}

}  // namespace
}  // namespace ostrel::layout
