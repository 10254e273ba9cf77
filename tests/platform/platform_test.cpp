/*
 * Tests the platform layer against the real system: filesystem helpers that report failures as the
 * system message plus its numeric code, atomic file replacement and its cleanup of leftover
 * temporaries, folder lookup from environment variables, environment values kept out of child
 * processes, UTF-8 checking and decoding, and process and memory queries. The filesystem tests
 * work inside a TempHome; the tests for TMPDIR and the web engine variables save the values they
 * change and put them back at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/known_folder.h"
#include "platform/own_environment.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/utf8.h"
#include "tests/support/owners.h"
#include "tests/support/temp_home.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TempHome;

// Binary mode writes the bytes unchanged; the temporary stream is flushed and closed at the end of
// the statement, so a read that follows sees the data.
void write_raw(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read_raw(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // The istreambuf_iterator pair copies every byte, whitespace and NUL included; a file that
  // cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A nonzero code adds "(os error N)" after the message; code 0 shows the message alone.
TEST(IoErrorTest, DisplayAddsTheSystemCode) {
  EXPECT_EQ(io_error_from_code(ENOENT).display(), "No such file or directory (os error 2)");
  EXPECT_EQ(io_error_from_code(ENOTDIR).display(), "Not a directory (os error 20)");
  EXPECT_EQ((IoError{0, "Root directory path is empty"}).display(), "Root directory path is empty");
}

// The cases run in order on the same base, so later ones see folders made by earlier ones: the
// second finds a/b already there and must still succeed.
TEST(CreateDirAllTest, CreatesParentsAndReportsWhatIsInTheWay) {
  TempHome t;
  fs::path base = t.base();
  write_raw(base / "file", "x");
  struct Case {
    fs::path path;
    std::string error;  // empty: succeeds and the folder exists afterwards
  } cases[] = {
      {base / "a" / "b" / "c", ""},
      {base / "a" / "b", ""},  // exists already
      {base / "a" / "b" / "c" / "", ""},
      {base / "file", "File exists (os error 17)"},
      {base / "file" / "below", "Not a directory (os error 20)"},
      {base / "file" / "below" / "deeper", "Not a directory (os error 20)"},
      // The system would stop at the NUL and create base/"nul" instead.
      {base / std::string("nul\0x", 5) / "meta", "file name contained an unexpected NUL byte"},
  };
  for (const Case& c : cases) {
    auto r = create_dir_all(c.path);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.path << ": " << r.error().display();
      EXPECT_TRUE(fs::is_directory(c.path)) << c.path;
    } else {
      // ASSERT stops the test here, so error() is never read on a successful result.
      ASSERT_FALSE(r.ok()) << c.path;
      EXPECT_EQ(r.error().display(), c.error) << c.path;
    }
  }
  // The NUL case must be refused before anything is created, not cut short at the NUL.
  EXPECT_FALSE(fs::exists(base / "nul"));
}

TEST(WriteFileAtomicTest, ReplacesWholeFileAndLeavesNoTemporaryBehind) {
  TempHome t;
  fs::path dir = t.base() / "d";
  fs::create_directories(dir / "sub");
  fs::path file = dir / "settings.json";
  write_raw(file, "a much longer old content than the new one");

  // The old content is longer than the new, so an in-place write without truncation would leave
  // its tail behind; reading back exactly "new" rules that out.
  ASSERT_TRUE(write_file_atomic(file, "new").ok());
  EXPECT_EQ(read_raw(file), "new");

  // Failures leave the target as it was and no temporary file in the folder.
  auto into_missing = write_file_atomic(dir / "missing" / "f", "x");
  ASSERT_FALSE(into_missing.ok());
  EXPECT_EQ(into_missing.error().display(), "No such file or directory (os error 2)");
  // Writing onto an existing folder must fail with EISDIR, and the folder must still exist
  // afterwards.
  auto onto_folder = write_file_atomic(dir / "sub", "x");
  ASSERT_FALSE(onto_folder.ok());
  EXPECT_EQ(onto_folder.error().display(), "Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  auto with_nul = write_file_atomic(dir / std::string("settings.json\0x", 15), "x");
  ASSERT_FALSE(with_nul.ok());
  EXPECT_EQ(with_nul.error().display(), "file name contained an unexpected NUL byte");
  // None of the three failures touched the earlier content.
  EXPECT_EQ(read_raw(file), "new");

  std::vector<std::string> names;
  // Sorting makes the check independent of directory order; any temporary left by the failed
  // writes would show up as an extra name.
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"settings.json", "sub"}));
}

// A killed writer's temporary of the same file goes with the next write; others stay.
TEST(WriteFileAtomicTest, RemovesWhatKilledWritersOfTheSameFileLeft) {
  TempHome t;
  testing::RunningOwner other;
  const fs::path dir = t.base();
  const std::string dead = testing::kDeadOwner;
  // The names to be removed carry the dead owner's id and this file's name; each kept name differs
  // in one part: a running owner, another file, or no leading dot.
  const std::vector<std::string> left = {".settings.json.tmp-" + dead + "-3", ".settings.json.tmp-" + dead + "-4"};
  const std::vector<std::string> kept = {
      ".settings.json.tmp-" + other.pid() + "-0",  // a writer at work
      ".other.json.tmp-" + dead + "-1",            // another file's
      "settings.json.tmp-" + dead + "-1",          // not a temporary name
  };
  for (const auto& f : left) write_raw(dir / f, "half");
  for (const auto& f : kept) write_raw(dir / f, "keep");

  // One successful write to settings.json is all it takes to clear the names in left.
  ASSERT_TRUE(write_file_atomic(dir / "settings.json", "new").ok());
  EXPECT_EQ(read_raw(dir / "settings.json"), "new");
  for (const auto& f : left) EXPECT_FALSE(fs::exists(dir / f)) << f;
  for (const auto& f : kept) EXPECT_EQ(read_raw(dir / f), "keep") << f;
}

// read_text_file refuses content that is not UTF-8, while read_file returns the same bytes
// unchanged.
TEST(ReadFileTest, TextMustBeUtf8AndFoldersAreNotFiles) {
  TempHome t;
  write_raw(t.base() / "good", "caf\xC3\xA9");
  write_raw(t.base() / "bad", "caf\xE9");
  EXPECT_EQ(*read_text_file(t.base() / "good"), "caf\xC3\xA9");
  EXPECT_FALSE(read_text_file(t.base() / "bad").ok());
  EXPECT_EQ(*read_file(t.base() / "bad"), "caf\xE9");
  // A folder fails for read_file, yet file_metadata succeeds on it and reports is_dir.
  EXPECT_FALSE(read_file(t.base()).ok());
  EXPECT_FALSE(read_file(t.base() / "absent").ok());
  // Must fail even though the part before the NUL names an existing file.
  EXPECT_FALSE(read_file(t.base() / std::string("good\0x", 6)).ok());  // not "good"
  EXPECT_FALSE(file_metadata(t.base() / std::string("good\0x", 6)).ok());
  auto meta = file_metadata(t.base());
  ASSERT_TRUE(meta.ok());
  EXPECT_TRUE(meta->is_dir);
}

// Traced cases: an absolute XDG_DATA_HOME is used as it is; a relative, empty or unset one falls
// back to HOME plus .local/share; with HOME unset, or empty and the XDG value relative, there is
// no folder.
TEST(KnownFolderTest, RoamingFolderFollowsXdgThenHome) {
  TempHome t;
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    std::optional<fs::path> want;
  } cases[] = {
      {"/data/xdg", "/home/u", fs::path("/data/xdg")},
      {"relative/xdg", "/home/u", fs::path("/home/u/.local/share")},
      {"", "/home/u", fs::path("/home/u/.local/share")},
      {nullptr, "/home/u", fs::path("/home/u/.local/share")},
      {nullptr, nullptr, std::nullopt},
      {"relative", "", std::nullopt},
  };
  for (const Case& c : cases) {
    // An unset variable is a separate case from an empty one, hence unsetenv rather than an empty
    // string.
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(roaming_app_data_dir(), c.want) << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
}

TEST(KnownFolderTest, TempFolderFromTmpdir) {
  TempHome t;
  const char* old = std::getenv("TMPDIR");
  // The value is copied because the pointer from getenv may not stay valid once setenv changes the
  // variable.
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TMPDIR", "/var/tmp/x", 1);
  EXPECT_EQ(temp_dir(), fs::path("/var/tmp/x"));
  ::setenv("TMPDIR", "", 1);
  // An empty TMPDIR counts as unset: both give /tmp.
  EXPECT_EQ(temp_dir(), fs::path("/tmp"));
  ::unsetenv("TMPDIR");
  EXPECT_EQ(temp_dir(), fs::path("/tmp"));
  // A TMPDIR that was unset before stays unset after the last step.
  if (saved) ::setenv("TMPDIR", saved->c_str(), 1);
}

// The program's own settings for its web engine stay in its own process: a child (the game, a
// processor) starts with the environment the program was started with, the player's values in it.
TEST(OwnEnvironmentTest, ChildrenGetThePlayersVariablesButNotTheProgramsOwn) {
  // The _X name shares the prefix, which checks that only the exact name is withheld;
  // OSTREL_CHILD_MARK is never touched by the program.
  const char* names[] = {"JSC_useJIT", "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_DMABUF_RENDERER_X",
                         "OSTREL_CHILD_MARK"};
  std::vector<std::optional<std::string>> saved;
  // Each old value is copied first so that the loop at the end can restore or unset it.
  for (const char* n : names) saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
  // The player started the program with JSC_useJIT=true and no WEBKIT_DISABLE_DMABUF_RENDERER.
  ::setenv("JSC_useJIT", "true", 1);
  ::unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER_X", "player", 1);
  ::setenv("OSTREL_CHILD_MARK", "player", 1);

  // JSC_useJIT already holds the player's value, and the checks below show it is kept and not
  // recorded; the dmabuf variable was unset, so it is set and listed as the program's own.
  set_own_environment("JSC_useJIT", "false");
  set_own_environment("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  // The program itself (and the WebKit processes, which inherit its environment) sees both.
  EXPECT_STREQ(std::getenv("JSC_useJIT"), "true");
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
  EXPECT_EQ(own_environment_names(), std::vector<std::string>{"WEBKIT_DISABLE_DMABUF_RENDERER"});

  SpawnOptions o;
  o.program = "/bin/sh";
  // The grep pattern is anchored only at line start, so the _X variable matches too; sort fixes
  // the order for the comparison.
  o.args = {"-c", "env | grep -E '^(JSC_useJIT|WEBKIT_DISABLE_DMABUF_RENDERER|OSTREL_CHILD_MARK)' | sort"};
  o.pipe_stdout = true;
  auto child = spawn_process(o);
  ASSERT_TRUE(child.ok()) << child.error().display();
  auto output = collect_output(*child);
  ASSERT_TRUE(output.ok()) << output.error().display();
  // The child lacks WEBKIT_DISABLE_DMABUF_RENDERER=1 although the parent has it, while JSC_useJIT
  // keeps the player's true.
  EXPECT_EQ(output->out,
            "JSC_useJIT=true\n"
            "OSTREL_CHILD_MARK=player\n"
            "WEBKIT_DISABLE_DMABUF_RENDERER_X=player\n");

  for (std::size_t i = 0; i < saved.size(); ++i)
    saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
}

// For each case, both validity and the lossy form are checked; going by the expected outputs, a
// sequence that is invalid from its lead byte gives one replacement per byte, while one cut short
// before a valid byte gives a single replacement.
TEST(Utf8Test, ValidityAndLossyReplacement) {
  struct Case {
    std::string in;
    bool valid;
    std::string lossy;
  } cases[] = {
      {"plain", true, "plain"},
      {"\xE2\x82\xAC", true, "\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xE2\x82" "A", false, "\xEF\xBF\xBD" "A"},               // cut short: one replacement
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
    EXPECT_EQ(utf8_lossy(c.in), c.lossy) << c.in;
  }
}

// The decoder reads what is well formed and replaces what is not exactly as utf8_lossy does.
TEST(Utf8Test, NextCodePointDecodesAndReplacesLikeLossy) {
  struct Case {
    std::string in;
    std::vector<char32_t> code_points;
  } cases[] = {
      {"a\x7F", {U'a', 0x7F}},
      {"\xC2\x85\xC2\xA0", {0x85, 0xA0}},
      {"\xE2\x80\xA8\xE3\x80\x80", {0x2028, 0x3000}},
      {"\xF0\x9F\x98\x80!", {0x1F600, U'!'}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"\xC0\xA0", {0xFFFD, 0xFFFD}},            // an overlong space is no space
      {"\xE2\x82" "A", {0xFFFD, U'A'}},          // cut short: one replacement
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
      {"\xF0\x9F", {0xFFFD}},                    // cut off at the end
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    std::string again;
    // next_code_point advances pos past the bytes it consumed; without that the loop would never
    // end. A sequence cut off at the end still yields one replacement.
    for (size_t pos = 0; pos < c.in.size();) {
      got.push_back(next_code_point(c.in, pos));
      append_utf8(again, got.back());
    }
    EXPECT_EQ(got, c.code_points) << c.in;
    // Re-encoding every code point with append_utf8 must reproduce utf8_lossy exactly, which ties
    // the decoder to the same replacement rules.
    EXPECT_EQ(again, utf8_lossy(c.in)) << c.in;
  }
}

TEST(SystemInfoTest, ScanFindsThisProcessWithItsArguments) {
  auto processes = list_processes();
  // The scan must include this test binary's own pid.
  auto self = std::find_if(processes.begin(), processes.end(), [](const ProcessInfo& p) { return p.pid == ::getpid(); });
  ASSERT_NE(self, processes.end());
  EXPECT_EQ(self->name, "platform_tests");
  ASSERT_FALSE(self->args.empty());
  // find rather than equality, because args[0] may carry a path before the name.
  EXPECT_NE(self->args[0].find("platform_tests"), std::string::npos);
}

TEST(SystemInfoTest, TotalMemoryMatchesProcMeminfo) {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  // Reads token by token; when the key is not MemTotal:, the rest of its line is skipped (up to 1
  // MiB of characters).
  while (in >> key) {
    if (key == "MemTotal:") {
      in >> kib;
      break;
    }
    in.ignore(1 << 20, '\n');
  }
  ASSERT_GT(kib, 0u);
  // MemTotal is given in KiB, so a value of 16384 is expected as 16777216 bytes.
  EXPECT_EQ(total_physical_memory(), kib * 1024);
}

}  // namespace
}  // namespace ostrel
