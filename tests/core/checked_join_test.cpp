// The checked join: paths from downloaded data stay inside their folder, on disk too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/checked_join.h"

namespace {

namespace fs = std::filesystem;

// Builds a per-process tree under the temp folder: base/real, a sibling elsewhere, and three links
// in base. out points to elsewhere, in points to base/real, and real-relative holds the relative
// target "../real".
class CheckedJoin : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps concurrent test processes apart, and remove_all clears leftovers from an
    // earlier run.
    root_ = fs::temp_directory_path() / ("ostrel-checked-join-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    base_ = root_ / "base";
    fs::create_directories(base_ / "real");
    fs::create_directories(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", base_ / "out");
    fs::create_directory_symlink(base_ / "real", base_ / "in");
    fs::create_directory_symlink("../real", base_ / "real-relative");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path base_;
};

TEST_F(CheckedJoin, RefusesEveryWayOut) {
  using namespace std::string_literals;
  // Refused: empty text, absolute, UNC and drive-letter forms, a NUL byte, and any path that
  // climbs above base. Paths that resolve to base itself, such as "." and "a/..", are refused too,
  // as are paths through a link that already points out.
  const std::vector<std::string> refused = {
      "",
      "/etc/passwd",
      "\\\\server\\share",
      "C:/Windows/system32",
      "c:relative",
      "..",
      "a/../../b",
      "a/..",
      "libraries/../../escape.jar",
      "a\0b"s,
      ".",
      "out/file.jar",        // a link already on disk leads out
      "out",
  };
  for (const std::string& relative : refused) {
    auto r = ostrel::checked_join(base_, relative);
    ASSERT_FALSE(r.ok()) << relative;
    // The error names the relative text exactly as passed in.
    EXPECT_EQ(r.error(), "path escapes its folder: " + relative);
  }
}

TEST_F(CheckedJoin, JoinsGoodPaths) {
  // "./a//b/" is normalised to base/a/b. "a..b" and "c.." are ordinary names, and a backslash is
  // just a character in a name on this host.
  const std::vector<std::pair<std::string, fs::path>> good = {
      {"libraries/org/lib/1.0/lib-1.0.jar", base_ / "libraries/org/lib/1.0/lib-1.0.jar"},
      {"./a//b/", base_ / "a/b"},
      {"assets/objects/ab/abcdef", base_ / "assets/objects/ab/abcdef"},
      {"in/file", base_ / "in/file"},  // a link that stays inside
      {"real-relative/x", base_ / "real-relative/x"},
      {"a..b/c..", base_ / "a..b/c.."},
      {"a\\b", base_ / "a\\b"},  // one name on this host
  };
  for (const auto& [relative, expected] : good) {
    auto r = ostrel::checked_join(base_, relative);
    ASSERT_TRUE(r.ok()) << relative << ": " << r.error();
    EXPECT_EQ(*r, expected) << relative;
  }
}

// Judges a link at base/bin/java by its target, resolving relative targets from bin.
// "../../base/x" climbs to root and comes back inside base. "../..", an empty target and absolute
// paths outside base count as outside.
TEST_F(CheckedJoin, LinkTargets) {
  const fs::path link = base_ / "bin" / "java";
  struct Case {
    std::string target;
    bool inside;
  };
  const std::vector<Case> cases = {
      {"../lib/jli/libjli.so", true},  {"java-real", true},          {"../../base/x", true},
      {"../../elsewhere", false},      {"/usr/bin/java", false},      {(base_ / "lib/x").string(), true},
      {"", false},                     {"../..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ostrel::link_target_inside(base_, link, c.target), c.inside) << c.target;
}

}  // namespace
