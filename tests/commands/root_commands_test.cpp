/*
 * Runs the root-directory and RAM commands through call_command inside a TempHome. Each test
 * checks the answer JSON, the "logs" events pushed before the answer, and what ends up on disk.
 * get_root_dir logs a fetching line, then either the found line or an error line, and rejects with
 * the bare OS text. set_root_dir and get_system_ram push no events at all.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "src/commands/commands.h"
#include "tests/support/recording_app.h"
#include "tests/support/temp_home.h"

namespace ostrel::commands {
namespace {

namespace fs = std::filesystem;
using testing::call_command;
using testing::TempHome;

// Builds the exact payload of a launcher log line. The message goes in unescaped, which fits
// because every expected message here is plain text or a temp path.
std::string logs(const std::string& message) {
  return R"({"message":")" + message + R"(","type":"launcher"})";
}

// Flags any event that is not "logs" but still collects its JSON, so a stray event also shows up
// in the list comparison.
std::vector<std::string> payloads(const testing::CallResult& r) {
  std::vector<std::string> out;
  for (const auto& e : r.events) {
    EXPECT_EQ(e.name, "logs");
    out.push_back(e.json);
  }
  return out;
}

TEST(GetRootDirTest, FirstCallCreatesTheLayoutAndLogsTwoLines) {
  TempHome home;
  const std::string l = home.launcher_dir().string();
  auto r = call_command("get_root_dir", "{}");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, "\"" + l + "\"");
  EXPECT_EQ(payloads(r), (std::vector<std::string>{logs("[Launcher:Zund] Fetching root dir..."),
                                                   logs("[Launcher:Zund] Root dir found: " + l)}));
  EXPECT_TRUE(r.after.empty());
  // The first call builds the nested instance mods folder and writes settings.json, not just the
  // root.
  EXPECT_TRUE(fs::is_directory(home.launcher_dir() / "instances" / "OstrelInstance" / "mods"));
  EXPECT_TRUE(fs::is_regular_file(home.launcher_dir() / "settings.json"));
}

TEST(GetRootDirTest, FailuresAreLoggedThenRejectedWithTheBareText) {
  struct Case {
    std::string what;
    std::function<void(TempHome&)> setup;
    std::string error_line;  // after "[Launcher:Zund][ERROR] "
    std::string rejection;
  } cases[] = {
      {"instance folder taken by a file",
       [](TempHome& h) {
         fs::create_directories(h.launcher_dir() / "instances");
         // A plain file where the instance folder must go makes directory creation fail with "Not
         // a directory".
         std::ofstream(h.launcher_dir() / "instances" / "OstrelInstance") << "x";
       },
       "Failed to ensure OstrelDirectories: Not a directory (os error 20)", "Not a directory (os error 20)"},
      {"launcher folder taken by a file",
       [](TempHome& h) {
         fs::create_directories(h.launcher_dir().parent_path());
         // Here the launcher folder itself is a file, and the OS reports "File exists" instead.
         std::ofstream(h.launcher_dir()) << "x";
       },
       "Failed to ensure OstrelDirectories: File exists (os error 17)", "File exists (os error 17)"},
  };
  for (const Case& c : cases) {
    TempHome home;
    c.setup(home);
    auto r = call_command("get_root_dir", "{}");
    EXPECT_FALSE(r.ok) << c.what;
    // The rejection carries only the OS text. The log line adds the "Failed to ensure
    // OstrelDirectories: " prefix in front of it.
    EXPECT_EQ(r.text(), c.rejection) << c.what;
    EXPECT_EQ(payloads(r), (std::vector<std::string>{logs("[Launcher:Zund] Fetching root dir..."),
                                                     logs("[Launcher:Zund][ERROR] " + c.error_line)}))
        << c.what;
  }
}

TEST(GetRootDirTest, NoApplicationDataFolder) {
  TempHome home;
  ::unsetenv("HOME");
  auto r = call_command("get_root_dir", "{}");
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.events.size(), 2u);
  // With HOME unset no base folder can be found. The second event repeats the rejection text after
  // "Failed to init OstrelDirectories: ".
  EXPECT_EQ(r.events[1].json, logs("[Launcher:Zund][ERROR] Failed to init OstrelDirectories: " + r.text()));
}

// Linux paths are bytes: a root that is not UTF-8 is logged with U+FFFD and then refused.
TEST(GetRootDirTest, RootThatIsNotUtf8IsRefusedAfterTheLogLine) {
  TempHome home;
  // A 0xFF byte is not valid UTF-8. The expected log line shows the replacement character's three
  // bytes in its place.
  fs::path xdg = home.base() / "d\xFF";
  ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  auto r = call_command("get_root_dir", "{}");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text(), "path contains invalid UTF-8 characters");
  // The found line is still logged before the refusal, so exactly two events arrive.
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[1].json,
            logs("[Launcher:Zund] Root dir found: " + (home.base() / "d\xEF\xBF\xBD" / "OstrelLauncher").string()));
}

TEST(SetRootDirCommandTest, MovesTheRootSilentlyAndKeepsBlanks) {
  TempHome home;
  // The two trailing blanks are kept. The later get_root_dir returns them unchanged, so no
  // trimming happens anywhere.
  const std::string games = (home.base() / "games  ").string();
  auto set = call_command("set_root_dir", R"({"path":")" + games + R"("})");
  ASSERT_TRUE(set.ok) << set.json;
  EXPECT_EQ(set.json, "null");
  EXPECT_TRUE(set.events.empty());
  // Setting the root also creates meta/java_versions under the new folder.
  EXPECT_TRUE(fs::is_directory(fs::path(games) / "meta" / "java_versions"));

  auto get = call_command("get_root_dir", "{}");
  EXPECT_EQ(get.text(), games);
}

TEST(SetRootDirCommandTest, RefusalsEmitNoLogEvent) {
  TempHome home;
  // A file named blocker, so a path through it fails with "Not a directory".
  std::ofstream(home.base() / "blocker") << "x";
  struct Case {
    std::string path_json;
    std::string rejection;
  } cases[] = {
      {R"("")", "Root directory path is empty"},
      {R"(" \t ")", "Root directory path is empty"},
      {"\"" + (home.base() / "blocker" / "games").string() + "\"", "Not a directory (os error 20)"},
      // Not cut short at the NUL: nothing is created at the shorter path.
      {"\"" + (home.base() / "cut").string() + "\\u0000off\"", "file name contained an unexpected NUL byte"},
  };
  for (const Case& c : cases) {
    auto r = call_command("set_root_dir", R"({"path":)" + c.path_json + "}");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text(), c.rejection);
    EXPECT_TRUE(r.events.empty());
  }
  // Nothing exists at the text before the NUL, so the path was refused whole and not truncated.
  EXPECT_FALSE(fs::exists(home.base() / "cut"));
}

TEST(GetSystemRamTest, BytesBecomeGibAsA32BitFloat) {
  struct Case {
    std::uint64_t bytes;
    std::string json;
  } cases[] = {
      {17179869184ull, "16.0"},
      {17098842112ull, "15.924538"},
      {8589934591ull, "8.0"},  // rounds to 2^33 before the division
      {0, "0.0"},
      {1073741824ull * 3 / 2, "1.5"},
      {1000000000ull, "0.9313226"},
  };
  for (const Case& c : cases) EXPECT_EQ(system_ram_json(c.bytes), c.json) << c.bytes;

  auto r = call_command("get_system_ram", "{}");
  ASSERT_TRUE(r.ok);
  // Compared against the same formatter applied to the host's total, so the test does not depend
  // on how much RAM the machine has.
  EXPECT_EQ(r.json, system_ram_json(total_physical_memory()));
  EXPECT_TRUE(r.events.empty());
}

}  // namespace
}  // namespace ostrel::commands
