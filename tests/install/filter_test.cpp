// The SHA-1 test of files on disk, the parallel filter that keeps the files still to download,
// the legacy asset copies and the runtime's finishing touches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mirvane/install/filter.h"
#include "mirvane/install/java_runtime.h"
#include "mirvane/install/plan.h"
#include "support.h"

namespace {

using namespace mirvane::install;
namespace fs = std::filesystem;
namespace ai = mirvane::metadata::asset_index;
namespace jr = mirvane::metadata::java_runtime;
using install_test::TempDir;
using install_test::write_file;

// Digest of the three bytes "abc", as the KnownDigests case pairs them; the other tests write
// "abc" wherever a file should count as already in place.
const std::string kAbc = "a9993e364706816aba3e25717850c26c9cd0d89d";

// Builds a download job for these tests. The size is fixed at 3, the length of "abc". The hash
// goes through expected_sha1, and the capitals case in KeepsWhatIsMissingOrDiffers expects it to
// match regardless of letter case.
DownloadJob job(std::string name, std::string sha1, std::string url, fs::path dest, DownloadKind kind) {
  DownloadJob j;
  j.spec.url = std::move(url);
  j.spec.dest = std::move(dest);
  j.spec.sha1 = expected_sha1(std::move(sha1));
  j.spec.size = 3;
  j.kind = kind;
  j.name = std::move(name);
  return j;
}

// The million-byte case has to be read in several pieces, so it checks that the digest carries
// across reads rather than coming from a single buffer.
TEST(FileSha1, KnownDigests) {
  TempDir tmp;
  struct Case {
    const char* what;
    std::string content;
    std::string sha1;
  } cases[] = {
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "abc", kAbc},
      {"a million a's, read in several pieces", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(tmp.path() / "f", c.content);
    auto sha1 = mirvane::file_sha1(tmp.path() / "f");
    ASSERT_TRUE(sha1);
    EXPECT_EQ(*sha1, c.sha1);
  }
  // A missing file is an error rather than an empty digest: it is of kind IO and carries the
  // operating system's message with its error number.
  auto missing = mirvane::file_sha1(tmp.path() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), mirvane::ErrorKind::IO);
  EXPECT_EQ(missing.error().display(), "No such file or directory (os error 2)");
}

// A job is kept only when it has an address and its file is absent or has another hash. A file
// with no expected hash is left alone, and so is one that cannot be read, here a folder.
TEST(Filter, KeepsWhatIsMissingOrDiffers) {
  TempDir tmp;
  const fs::path dir = tmp.path();
  write_file(dir / "good", "abc");
  write_file(dir / "corrupt", "abd");
  write_file(dir / "unchecked", "whatever");
  fs::create_directories(dir / "unreadable");
  struct Case {
    const char* what;
    std::string file;
    std::string sha1;
    std::string url;
    bool task;
  } cases[] = {
      {"absent", "absent", kAbc, "http://x/absent", true},
      {"present with its hash", "good", kAbc, "http://x/good", false},
      {"present, expected hash in capitals", "good", "A9993E364706816ABA3E25717850C26C9CD0D89D", "http://x/good", false},
      {"present but corrupt", "corrupt", kAbc, "http://x/corrupt", true},
      {"present, no expected hash", "unchecked", "", "http://x/unchecked", false},
      {"absent, no address", "absent", kAbc, "", false},
      {"present but unreadable: kept", "unreadable", kAbc, "http://x/unreadable", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(needs_download(job("n", c.sha1, c.url, dir / c.file, DownloadKind::java())), c.task);
  }
}

// Of the 500 paths, those with i % 3 == 0 hold "abc" and are dropped. Those with remainder 1 hold
// other bytes, and those with remainder 2 are never written, so both are kept. For example, f0 is
// dropped, f1 and f2 are kept, and f3 is dropped.
TEST(Filter, ParallelFilterKeepsPlanOrderAndOneTaskPerPath) {
  TempDir tmp;
  std::vector<DownloadJob> plan;
  std::vector<std::string> expected;
  for (int i = 0; i < 500; ++i) {
    fs::path p = tmp.path() / ("f" + std::to_string(i));
    if (i % 3 == 0) write_file(p, "abc");          // in place
    else if (i % 3 == 1) write_file(p, "corrupt");  // differs
    plan.push_back(job("f", kAbc, "http://x/" + std::to_string(i), p, DownloadKind::library()));
    if (i % 3 != 0) expected.push_back(plan.back().spec.url);
  }
  // A second job for an absent path already planned (two asset names sharing a hash).
  plan.push_back(plan[1]);
  plan.back().name = "other name";
  auto missing = files_to_download(plan);
  std::vector<std::string> urls;
  for (const auto& j : missing) urls.push_back(j.spec.url);
  EXPECT_EQ(urls, expected);
}

// Puts the object at assets/objects/a9/<hash>, the hash's first two characters naming the folder,
// and gives it an "abc" digest so the copies below can be checked by content.
DownloadJob asset_job(const fs::path& root, const std::string& name, bool virtual_flag, bool map_to_resources) {
  return job(name, kAbc, "http://x", root / "assets/objects/a9" / kAbc, DownloadKind::asset(virtual_flag, map_to_resources));
}

// A library job on the same object is passed in every case. The folder checks at the end show that
// it never produces a copy of its own.
TEST(LegacyAssets, CopiesUnderTheLegacyLayouts) {
  struct Case {
    const char* what;
    bool virtual_flag;
    bool map_to_resources;
    const char* target;  // relative to the root, or null for no copy
  } cases[] = {
      {"virtual", true, false, "assets/virtual/legacy/sounds/a.ogg"},
      {"map to resources", false, true, "resources/sounds/a.ogg"},
      {"both: only the virtual copy", true, true, "assets/virtual/legacy/sounds/a.ogg"},
      {"neither", false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    DownloadJob asset = asset_job(tmp.path(), "sounds/a.ogg", c.virtual_flag, c.map_to_resources);
    write_file(asset.spec.dest, "abc");
    DownloadJob library = job("l", kAbc, "http://x", asset.spec.dest, DownloadKind::library());
    copy_legacy_assets(tmp.path(), {asset, library});
    if (c.target) {
      EXPECT_EQ(install_test::read_file(tmp.path() / c.target), "abc");
    }
    // rfind(prefix, 0) == 0 is a prefix test. Each legacy folder must exist exactly when the
    // case's target lies under it, and neither may exist when no copy is expected.
    EXPECT_EQ(fs::exists(tmp.path() / "resources"), c.target && std::string(c.target).rfind("resources", 0) == 0);
    EXPECT_EQ(fs::exists(tmp.path() / "assets/virtual"), c.target && std::string(c.target).rfind("assets", 0) == 0);
  }
}

// Matching inode numbers show that a copy already holding the right bytes is left as it is, while
// a copy with other content is replaced.
TEST(LegacyAssets, KeepsACopyInPlaceAndReplacesAWrongOne) {
  TempDir tmp;
  DownloadJob asset = asset_job(tmp.path(), "a.txt", true, false);
  write_file(asset.spec.dest, "abc");
  const fs::path target = tmp.path() / "assets/virtual/legacy/a.txt";
  write_file(target, "abc");
  struct stat before {};
  ::stat(target.c_str(), &before);
  copy_legacy_asset(tmp.path(), asset);
  struct stat after {};
  ::stat(target.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not written again

  write_file(target, "wrong");
  copy_legacy_asset(tmp.path(), asset);
  EXPECT_EQ(install_test::read_file(target), "abc");

  // A missing object or an escaping name fails nothing and writes nothing.
  DownloadJob missing = asset_job(tmp.path(), "b.txt", true, false);
  missing.spec.dest = tmp.path() / "nowhere";
  copy_legacy_asset(tmp.path(), missing);
  EXPECT_FALSE(fs::exists(tmp.path() / "assets/virtual/legacy/b.txt"));
  // The name climbs four levels up. Neither the root nor its parent may receive the file.
  copy_legacy_asset(tmp.path(), asset_job(tmp.path(), "../../../../escaped.txt", true, false));
  EXPECT_FALSE(fs::exists(tmp.path() / "escaped.txt"));
  EXPECT_FALSE(fs::exists(tmp.path().parent_path() / "escaped.txt"));
}

// Two folders, three downloadable files (two of them executable) and one link. bin/not-downloaded
// is never written to disk, so finishing must not create it.
jr::JavaFileManifest runtime_manifest() {
  jr::JavaFileManifest m;
  auto file = [](bool executable) {
    jr::File f;
    f.type = "file";
    if (executable) f.executable = true;
    f.downloads = jr::Downloads{std::nullopt, jr::FileMap{"", 1, "http://x"}};
    return f;
  };
  m.files["bin"] = jr::File{"directory", std::nullopt, std::nullopt, std::nullopt};
  m.files["lib/empty"] = jr::File{"directory", std::nullopt, std::nullopt, std::nullopt};
  m.files["bin/java"] = file(true);
  m.files["lib/modules"] = file(false);
  m.files["bin/not-downloaded"] = file(true);
  m.files["lib/libjava.so"] = jr::File{"link", std::nullopt, std::nullopt, std::string("../bin/java")};
  return m;
}

TEST(JavaRuntime, FoldersExecuteBitsAndLinks) {
  TempDir tmp;
  const fs::path rt = tmp.path() / "java-runtime-delta";
  write_file(rt / "bin/java", "#!/bin/sh\n");
  write_file(rt / "lib/modules", "m");
  // bin/java starts without execute bits, so the later check for 0755 can only pass if finishing
  // adds them.
  fs::permissions(rt / "bin/java", fs::perms(0644), fs::perm_options::replace);
  // A regular file occupies the link's place. Finishing must replace it with the link, and reading
  // through the link then yields bin/java's content.
  write_file(rt / "lib/libjava.so", "a file in the link's place");
  jr::JavaFileManifest m = runtime_manifest();

  for (int round = 0; round < 2; ++round) {  // a second run changes nothing and does not fail
    SCOPED_TRACE(round);
    auto r = finish_java_runtime(m, rt);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_TRUE(fs::is_directory(rt / "lib/empty"));
    EXPECT_EQ(fs::status(rt / "bin/java").permissions(), fs::perms(0755));
    // lib/modules is not marked executable, so its owner execute bit must stay off.
    EXPECT_EQ(fs::status(rt / "lib/modules").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::exists(rt / "bin/not-downloaded"));
    ASSERT_TRUE(fs::is_symlink(rt / "lib/libjava.so"));
    EXPECT_EQ(fs::read_symlink(rt / "lib/libjava.so"), fs::path("../bin/java"));
    EXPECT_EQ(install_test::read_file(rt / "lib/libjava.so"), "#!/bin/sh\n");
  }
}

TEST(JavaRuntime, LinkLeavingTheRuntimeIsNotMade) {
  TempDir tmp;
  const fs::path rt = tmp.path() / "rt";
  jr::JavaFileManifest m;
  // From lib, the target climbs two levels and ends up beside rt, outside the runtime.
  // symlink_status is used so that even a dangling link left behind would count as present.
  m.files["lib/evil"] = jr::File{"link", std::nullopt, std::nullopt, std::string("../../outside")};
  auto r = finish_java_runtime(m, rt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "path escapes its folder: ../../outside (Java runtime link lib/evil)");
  EXPECT_FALSE(fs::exists(fs::symlink_status(rt / "lib/evil")));
}

}  // namespace
