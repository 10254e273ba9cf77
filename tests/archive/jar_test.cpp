// Jar access: one entry by its exact name (to a file or as text), a whole directory into a
// folder, and the names that must not land outside it.
#include <gtest/gtest.h>

#include "mirvane/archive/jar.h"
#include "tests/archive/zip_writer.h"

namespace {

using namespace archive_test;
using mirvane::archive::extract_jar_directory;
using mirvane::archive::read_jar_entry;
using mirvane::archive::read_jar_text_entry;
using mirvane::ErrorKind;

// Each test has its own temporary folder. Built archives are written there as numbered .jar files,
// and destinations go below its out/ folder, so a listing of that folder shows exactly what a read
// left behind.
class Jar : public ::testing::Test {
 protected:
  fs::path jar(const std::vector<Entry>& entries, Method method = Method::Deflate) {
    // Zips entries in memory, deflated unless a method is given, then writes the bytes as a new
    // jar.
    return jar_bytes(make_zip(entries, method));
  }
  fs::path jar_bytes(const std::string& bytes) {
    // Pre-increment makes the first name jar-1.jar and every later call a fresh name, so a test
    // can build several jars without overwriting one.
    fs::path p = tmp_.path() / ("jar-" + std::to_string(++count_) + ".jar");
    write_file(p, bytes);
    return p;
  }
  fs::path out(const std::string& relative) const { return tmp_.path() / "out" / relative; }

  TempDir tmp_;
  int count_ = 0;
};

// Entries by name: which one is taken, and what a miss says.
TEST_F(Jar, ReadEntryTakesTheFirstExactName) {
  // 3000 'x' bytes followed by a 16-byte JSON object, 3016 bytes in all.
  const std::string profile = std::string(3000, 'x') + "{\"libraries\":[]}";
  struct Row {
    const char* what;
    std::vector<Entry> entries;
    std::string name;
    std::string expected;  // the copied bytes, or the error's display text
  };
  // Names match byte for byte against the first entry in archive order: of two dup.json entries
  // the first wins, and a leading slash or a different case is a miss that reports NotFound.
  const std::vector<Row> rows = {
      {"deflated entry", {{"a.txt", "A"}, {"install_profile.json", profile}}, "install_profile.json", profile},
      {"empty entry", {{"empty.txt", ""}}, "empty.txt", ""},
      {"first of two of one name", {{"dup.json", "first"}, {"x", "-"}, {"dup.json", "second"}}, "dup.json", "first"},
      {"missing", {{"install_profile.json", "{}"}}, "version.json",
       "File 'version.json' in the ZIP archive not found"},
      {"leading slash is part of the name", {{"install_profile.json", "{}"}}, "/install_profile.json",
       "File '/install_profile.json' in the ZIP archive not found"},
      {"case counts", {{"install_profile.json", "{}"}}, "Install_Profile.json",
       "File 'Install_Profile.json' in the ZIP archive not found"},
      {"stored entry below a folder", {{"data/", ""}, {"data/client.lzma", "LZMA"}}, "data/client.lzma", "LZMA"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The per-row deep/ folders do not exist before the call; on a miss they must still be created
    // while copy.bin is not.
    const fs::path dest = out(std::string(row.what) + "/deep/copy.bin");
    auto r = read_jar_entry(jar(row.entries), row.name, dest);
    if (r) {
      EXPECT_EQ(read_file(dest), row.expected);
    } else {
      EXPECT_EQ(r.error().display(), row.expected);
      EXPECT_EQ(r.error().kind(), ErrorKind::NotFound);
      EXPECT_TRUE(fs::is_directory(dest.parent_path())) << "parents are made before the search";
      EXPECT_FALSE(fs::exists(dest));
    }
  }
}

// The old content is longer than the new, so a write that did not truncate would leave its tail
// behind.
TEST_F(Jar, ReadEntryReplacesTheDestinationAndLeavesNoTemporaryFile) {
  const fs::path dest = out("installer.json");
  write_file(dest, "an older and much longer content");
  ASSERT_TRUE(read_jar_entry(jar({{"install_profile.json", "new"}}), "install_profile.json", dest));
  EXPECT_EQ(read_file(dest), "new");
  // Only installer.json remains in out/, so nothing temporary outlived the write.
  EXPECT_EQ(tree(out("")), std::vector<std::string>{"installer.json"});
}

TEST_F(Jar, UnreadableJarsFailWithTheirKind) {
  const fs::path not_zip = tmp_.path() / "plain.txt";
  write_file(not_zip, "this is not an archive at all, just some text that is long enough");
  const fs::path folder = tmp_.path() / "folder.jar";
  fs::create_directories(folder);

  // A stored entry with one data byte flipped fails its CRC-32 check.
  std::string damaged = make_zip({{"a.txt", "hello checksum"}}, Method::Stored);
  // The entry is stored, so its text appears verbatim in the archive and one byte can be changed
  // in place.
  const std::size_t at = damaged.find("hello checksum");
  ASSERT_NE(at, std::string::npos);
  damaged[at] = 'j';
  const fs::path bad_crc = tmp_.path() / "bad-crc.jar";
  write_file(bad_crc, damaged);

  struct Row {
    const char* what;
    fs::path jar;
    ErrorKind kind;
    std::string display_start;
  };
  // display_start is a prefix of the error text; the bad CRC row gives an empty prefix and so
  // checks only the kind.
  const Row rows[] = {
      {"missing", tmp_.path() / "missing.jar", ErrorKind::IO, "No such file or directory (os error 2)"},
      {"a folder", folder, ErrorKind::IO, "Is a directory (os error 21)"},
      {"not a zip", not_zip, ErrorKind::Zip, "invalid Zip archive: "},
      {"bad CRC", bad_crc, ErrorKind::IO, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path dest = out(std::string(row.what) + ".txt");
    auto r = read_jar_entry(row.jar, "a.txt", dest);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), row.kind) << r.error().display();
    // A substring as long as the prefix equals it only when the display text starts with it.
    EXPECT_EQ(r.error().display().substr(0, row.display_start.size()), row.display_start);
    EXPECT_FALSE(fs::exists(dest));
    auto text = read_jar_text_entry(row.jar, "a.txt");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind(), row.kind);
  }
  // Each row used its own destination name, and none of them, nor any temporary file, may be left
  // in out/.
  EXPECT_EQ(tree(out("")), std::vector<std::string>{}) << "no temporary file stays";
}

TEST_F(Jar, TextEntries) {
  // The manifest keeps its CRLF line ends; bad.txt ends in a UTF-8 lead byte with no continuation,
  // which the text reader refuses.
  const fs::path j = jar({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: a.B\r\n"},
                          {"bad.txt", std::string("caf\xC3", 4)}});
  auto manifest = read_jar_text_entry(j, "META-INF/MANIFEST.MF");
  ASSERT_TRUE(manifest) << manifest.error().display();
  EXPECT_EQ(*manifest, "Manifest-Version: 1.0\r\nMain-Class: a.B\r\n");
  auto bad = read_jar_text_entry(j, "bad.txt");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "stream did not contain valid UTF-8");
  auto missing = read_jar_text_entry(j, "META-INF/manifest.mf");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "File 'META-INF/manifest.mf' in the ZIP archive not found");
}

// Directories: what lands where below the target, and what is passed over.
TEST_F(Jar, ExtractDirectoryKeepsTheLayoutBelowIt) {
  struct Row {
    const char* what;
    std::vector<Entry> entries;
    std::string directory;
    std::vector<std::string> expected_tree;  // below the target
    std::string error;                       // empty: success
  };
  // Only entries below the directory as a whole path component are taken, so mavenfoo/ and
  // data/maven/ are not, and a plain file named maven does not count. Leading slashes on either
  // side are ignored, and names that climb out with .. are passed over silently. A doubled slash
  // after the directory lands as a plain name. A directory with no entry taken fails as NotFound,
  // naming the directory as passed.
  const std::vector<Row> rows = {
      {"maven tree",
       {{"install_profile.json", "{}"},
        {"maven/", ""},
        {"maven/net/x/x/1.0/x-1.0.jar", "X"},
        {"maven/net/y/", ""},
        {"mavenfoo/a", "no"},
        {"data/maven/b", "no"}},
       "maven",
       {"net/", "net/x/", "net/x/x/", "net/x/x/1.0/", "net/x/x/1.0/x-1.0.jar", "net/y/"},
       ""},
      {"leading slashes on both sides", {{"/maven/a.jar", "A"}, {"//maven/b/c.jar", "C"}}, "/maven",
       {"a.jar", "b/", "b/c.jar"}, ""},
      {"nothing below it", {{"mavenfoo/a", "no"}, {"maven", "a file named like it"}}, "maven", {}, ""},
      {"no such directory", {{"data/client.lzma", "L"}}, "maven", {}, "Directory 'maven' in the ZIP archive not found"},
      {"directory as passed in the text", {{"data/client.lzma", "L"}}, "/maven",
       {}, "Directory '/maven' in the ZIP archive not found"},
      {"escaping names passed over",
       {{"maven/../evil.txt", "E"}, {"maven/a/../../evil2.txt", "E"}, {"maven/ok.jar", "K"}, {"maven//abs.jar", "B"}},
       "maven",
       {"abs.jar", "ok.jar"},
       ""},
      {"only escaping names", {{"maven/../evil.txt", "E"}}, "maven", {}, "Directory 'maven' in the ZIP archive not found"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A folder per row, named after it, so listing base shows anything written beside libraries/.
    const fs::path base = tmp_.path() / row.what;
    const fs::path target = base / "libraries";
    auto r = extract_jar_directory(jar(row.entries), row.directory, target);
    if (row.error.empty()) {
      EXPECT_TRUE(r) << r.error().display();
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().kind(), ErrorKind::NotFound);
      EXPECT_EQ(r.error().display(), row.error);
    }
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(tree(target), row.expected_tree);
    // The expected listing of base is libraries/ plus each expected entry under it; a file that
    // escaped, such as evil.txt, would show up as an extra name.
    EXPECT_EQ(tree(base), [&] {
      std::vector<std::string> all = {"libraries/"};
      for (const auto& t : row.expected_tree) all.push_back("libraries/" + t);
      return all;
    }()) << "nothing is written beside the target";
  }
  EXPECT_EQ(read_file(tmp_.path() / "maven tree/libraries/net/x/x/1.0/x-1.0.jar"), "X");
}

// Caps on what a jar unpacks: one entry read out of it, or a directory's entries together. The
// declared sizes are checked before anything is written, and the bytes are counted as they are
// written, since a declared size may lie; the entry that goes past the cap is not kept.
TEST_F(Jar, EntriesOverTheirCapAreRefused) {
  // 1 MiB that deflates to about 1 KiB; big enough that the reader hands out data before it
  // reaches the end of the entry (where it compares the declared size itself).
  const std::string big(1u << 20, '{');
  // honest declares its real size. lying rewrites the declared 1 MiB to 10 bytes, so only counting
  // written bytes can stop it. huge declares 100 MiB, beyond the default cap.
  const fs::path honest = jar({{"install_profile.json", big}});
  const fs::path lying = jar_bytes(declare_size(make_zip({{"install_profile.json", big}}), 1u << 20, 10));
  const fs::path huge = jar_bytes(declare_size(make_zip({{"install_profile.json", big}}), 1u << 20, 100u << 20));
  auto file_text = [](const fs::path& j, const std::string& over) {
    return "File 'install_profile.json' in the ZIP archive " + j.string() + " unpacks to more than " + over;
  };
  struct Row {
    const char* what;
    fs::path jar;
    std::uint64_t limit;
    std::string error;
  };
  // The cap is inclusive: 1 MiB fits a 1 MiB entry, and one byte less is refused on the declared
  // size alone. lying passes the declared check with 10 and is stopped at 1000 written bytes.
  const Row rows[] = {
      {"fits", honest, 1u << 20, ""},
      {"declares more", honest, (1u << 20) - 1, file_text(honest, "1048575 bytes")},
      {"holds more than it declares", lying, 1000, file_text(lying, "1000 bytes")},
      {"the default cap", huge, mirvane::archive::kJarEntryLimit, file_text(huge, "64 MiB")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path dest = out(std::string(row.what) + ".json");
    auto r = read_jar_entry(row.jar, "install_profile.json", dest, row.limit);
    // The text reader gets the same cap and must give the same outcome and message.
    auto text = read_jar_text_entry(row.jar, "install_profile.json", row.limit);
    if (row.error.empty()) {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(read_file(dest), big);
      ASSERT_TRUE(text) << text.error().display();
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::Zip);
    EXPECT_EQ(r.error().display(), row.error);
    EXPECT_FALSE(fs::exists(dest));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().display(), row.error);
  }
  // Only the fitting row leaves a file; refused entries leave neither a destination nor a
  // temporary file.
  EXPECT_EQ(tree(out("")), std::vector<std::string>{"fits.json"}) << "no temporary file stays";

  // A directory: the entries taken count together.
  const std::string part(600, 'x');
  // Two 600-byte entries under maven and one elsewhere: the cap counts only the taken pair, so
  // 1200 fits and 1199 does not.
  const fs::path two = jar({{"maven/a.jar", part}, {"maven/b.jar", part}, {"other/c.jar", part}});
  const fs::path target = tmp_.path() / "libraries";
  ASSERT_TRUE(extract_jar_directory(two, "maven", target, 1200));
  auto over = extract_jar_directory(two, "maven", tmp_.path() / "over", 1199);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().display(),
            "Directory 'maven' in the ZIP archive " + two.string() + " unpacks to more than 1199 bytes");
  // The refusal leaves a.jar, taken first, in place and keeps nothing of b.jar, which went past
  // the cap.
  EXPECT_EQ(tree(tmp_.path() / "over"), std::vector<std::string>{"a.jar"});
  // bomb declares 10 bytes for 1 MiB, so only the count while writing stops it; the leading slash
  // still matches maven, and the message quotes the name as passed.
  const fs::path bomb = jar_bytes(declare_size(make_zip({{"maven/bomb.jar", big}}), 1u << 20, 10));
  auto lied = extract_jar_directory(bomb, "/maven", tmp_.path() / "lied", 1000);
  ASSERT_FALSE(lied);
  EXPECT_EQ(lied.error().display(),
            "Directory '/maven' in the ZIP archive " + bomb.string() + " unpacks to more than 1000 bytes");
  EXPECT_EQ(tree(tmp_.path() / "lied"), std::vector<std::string>{});
}

// A symlink inside the target pointing outside must not carry an entry out: extraction still
// succeeds, outside stays empty and fine.jar is written.
TEST_F(Jar, ExtractDirectoryDoesNotFollowALinkOutOfTheTarget) {
  const fs::path target = tmp_.path() / "libraries";
  const fs::path outside = tmp_.path() / "outside";
  fs::create_directories(target);
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, target / "link");
  auto r = extract_jar_directory(jar({{"maven/link/planted.jar", "P"}, {"maven/fine.jar", "F"}}), "maven", target);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(read_file(target / "fine.jar"), "F");
}

}  // namespace
