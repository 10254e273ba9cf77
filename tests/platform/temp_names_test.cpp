// Temporary names and the clean-up of what killed runs left: which names are temporaries, whose
// they are, and what a clean-up removes and keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/temp_names.h"
#include "tests/support/files.h"
#include "tests/support/owners.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::kDeadOwner;
using testing::RunningOwner;
using testing::TempDir;

// Every entry below `root` (folders too, links not followed), relative, sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  // The iterator's default options do not follow directory links, so a link is listed as an entry
  // but never entered, and the outside folder's files never appear here.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    out.push_back(it->path().lexically_relative(root).generic_string());
  // Directory iteration order is unspecified, so the list is sorted before it is compared.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(TempNamesTest, NamesSayTheirTargetAndOwner) {
  const std::string self = std::to_string(::getpid());
  for (TempKind kind : {TempKind::Part, TempKind::Tmp, TempKind::Link}) {
    const std::string a = temp_name("lib.jar", kind), b = temp_name("lib.jar", kind);
    // Two names for the same target and kind must differ, so more than one temporary for one
    // target can exist at a time.
    EXPECT_NE(a, b);
    auto parts = parse_temp_name(a);
    ASSERT_TRUE(parts) << a;
    EXPECT_EQ(parts->kind, kind);
    EXPECT_EQ(parts->target, "lib.jar");
    EXPECT_EQ(std::to_string(parts->owner), self);
  }
  // rfind(prefix, 0) == 0 is a starts-with check. Part puts the marker after the target
  // ("x.part-{pid}-"), while Tmp and Link also add a leading '.' (".x.tmp-{pid}-").
  EXPECT_EQ(temp_name("x", TempKind::Part).rfind("x.part-" + self + "-", 0), 0u);
  EXPECT_EQ(temp_name("x", TempKind::Tmp).rfind(".x.tmp-" + self + "-", 0), 0u);
  EXPECT_EQ(temp_name("x", TempKind::Link).rfind(".x.link-" + self + "-", 0), 0u);

  struct Case {
    const char* name;
    bool temporary;
    const char* target;
  };
  // The accepted rows fix the grammar: a non-empty target, then the marker, then a positive
  // decimal owner with no sign, then '-' and digits that end the name. Tmp and Link need the
  // leading '.', which is dropped from the target, while Part keeps a dot that belongs to the
  // target.
  const Case cases[] = {
      {"1.21.1.part-42-0", true, "1.21.1"},         // the natives staging folder
      {".a.part-42-0", true, ".a"},                 // a hidden target
      {".settings.json.tmp-42-7", true, "settings.json"},
      {".LICENSE.link-42-0", true, "LICENSE"},
      {"a.part-1-2.part-42-3", true, "a.part-1-2"},  // the last marker counts
      {"a.part-42", false, ""},
      {"a.part-42-", false, ""},
      {"a.part--1", false, ""},
      {"a.part-x-1", false, ""},
      {"a.part-42-1.txt", false, ""},
      {"a.part-0-1", false, ""},                    // no process has id 0
      {"a.part-+4-1", false, ""},
      {".part-42-1", false, ""},                    // no target
      {"a.tmp-42-1", false, ""},                    // without its leading '.'
      {"..tmp-42-1", false, ""},
      {".a.link-42-1x", false, ""},
      {"1.21.1.part-Ab3dEf", false, ""},            // an older launcher's staging folder
      {"a.part-99999999999999999999999-1", false, ""},
  };
  for (const Case& c : cases) {
    auto parts = parse_temp_name(c.name);
    EXPECT_EQ(parts.has_value(), c.temporary) << c.name;
    // The target is read only when both sides agree that the name is temporary, so a wrongly
    // accepted name shows up only as the has_value mismatch above.
    if (parts && c.temporary) {
      EXPECT_EQ(parts->target, c.target) << c.name;
    }
  }
}

TEST(TempNamesTest, OwnersThatRunAndOwnersThatDoNot) {
  RunningOwner other;
  EXPECT_TRUE(process_runs(::getpid()));
  // pid() hands back a decimal string, so it goes through stoll like kDeadOwner below.
  EXPECT_TRUE(process_runs(std::stoll(other.pid())));
  // Process 1 exists on every POSIX system, so this holds wherever the test runs.
  EXPECT_TRUE(process_runs(1));  // another user's process counts too
  EXPECT_FALSE(process_runs(std::stoll(kDeadOwner)));
  // Neither 0 nor -1 names a single process, so neither counts as a running owner.
  EXPECT_FALSE(process_runs(0));
  EXPECT_FALSE(process_runs(-1));
  // 2^40 is 1099511627776, and its low 32 bits are all zero. Narrowing it to a 32-bit id would
  // give 0.
  EXPECT_FALSE(process_runs(std::int64_t{1} << 40));  // beyond any process id, not a wrapped one
}

TEST(TempNamesTest, CleanUpRemovesWhatDeadOwnersLeftAndNothingElse) {
  TempDir t;
  RunningOwner other;
  const std::string self = std::to_string(::getpid()), dead = kDeadOwner;
  const fs::path root = t.path() / "root";
  const fs::path outside = t.path() / "outside";
  // This file is named like a dead owner's leftover but lies outside root. Only link-to-folder
  // leads to it, so it must survive the clean-ups (checked near the end).
  testing::write_file(outside / ("x.part-" + dead + "-0"), "not ours to judge");
  for (const std::string& f : std::vector<std::string>{
           "a.jar", "a.jar.part-" + dead + "-0", "a.jar.part-" + self + "-1", "a.jar.part-" + other.pid() + "-2",
           ".a.jar.tmp-" + dead + "-3", "b.jar.part-" + dead, "sub/c.jar.part-" + dead + "-4", "sub/c.jar",
           "sub/deep/.d.json.tmp-" + dead + "-5",
           // a dead owner's folder goes whole; a running owner's is not entered
           "1.21.1.part-" + dead + "-6/lib.so", "1.21.1.part-" + dead + "-6/lib.so.part-" + dead + "-7",
           "1.21.1.part-" + self + "-8/lib.so.part-" + dead + "-9",
       }) {
    testing::write_file(root / f, "x");
  }
  fs::create_symlink(outside, root / "link-to-folder");                 // not followed
  fs::create_symlink("a.jar", root / (".a.jar.link-" + dead + "-10"));  // removed, not followed
  fs::create_symlink(outside, root / ("sub/.e.link-" + dead + "-11"));  // removed, not followed

  // With a target, Depth::Here looks only at root's own entries for that target. The c.jar
  // leftovers sit in sub, so nothing is removed.
  EXPECT_EQ(remove_leftover_temporaries(root, Depth::Here, "c.jar"), 0u);  // not in this folder
  // Three are removed: a.jar.part-{dead}-0, .a.jar.tmp-{dead}-3 and the link
  // .a.jar.link-{dead}-10. The self-owned and other-owned parts stay because their owners run, and
  // b.jar.part-{dead} lacks the trailing number.
  EXPECT_EQ(remove_leftover_temporaries(root, Depth::Here, "a.jar"), 3u);
  EXPECT_TRUE(fs::exists(root / ("1.21.1.part-" + dead + "-6")));
  // The dead owner's staging folder counts as one removal, even with two files inside it. The
  // self-owned folder stays.
  EXPECT_EQ(remove_leftover_temporaries(root, Depth::Here), 1u);
  EXPECT_TRUE(fs::exists(root / "sub" / ("c.jar.part-" + dead + "-4")));
  // Three are removed: sub/c.jar.part-{dead}-4, sub/deep/.d.json.tmp-{dead}-5 and the link
  // sub/.e.link-{dead}-11. The dead-owned file inside the running owner's 1.21.1 folder stays
  // because that folder is not entered.
  EXPECT_EQ(remove_leftover_temporaries(root, Depth::Below), 3u);
  // Folders emptied by the clean-up, such as sub/deep, stay; only temporary names are removed.
  std::vector<std::string> expected = {"1.21.1.part-" + self + "-8",
                                       "1.21.1.part-" + self + "-8/lib.so.part-" + dead + "-9",
                                       "a.jar",
                                       "a.jar.part-" + other.pid() + "-2",
                                       "a.jar.part-" + self + "-1",
                                       "b.jar.part-" + dead,
                                       "link-to-folder",
                                       "sub",
                                       "sub/c.jar",
                                       "sub/deep"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tree(root), expected);
  EXPECT_TRUE(fs::exists(outside / ("x.part-" + dead + "-0")));
  // A root that does not exist gives a count of zero rather than a failure.
  EXPECT_EQ(remove_leftover_temporaries(t.path() / "missing", Depth::Below), 0u);
}

}  // namespace
}  // namespace ostrel
