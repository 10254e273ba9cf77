// Unpacking native-library archives: what lands where, and which entries are refused.
#include "mirvane/archive/natives.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/archive/zip_writer.h"

namespace mirvane::archive {
namespace {

namespace fs = std::filesystem;

// An entry for write_zip: a file with bytes, a folder, or a symbolic link whose target is data,
// which the shared archive_test::Entry cannot express.
struct Entry {
  enum Type { File, Folder, Link } type = File;
  std::string name;
  std::string data;  // a file's bytes, a link's target
};

// A fresh folder made by mkdtemp under the system temporary folder and removed with its contents
// on destruction; each case makes its own.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "ostrel-natives-XXXXXX").string();
    // mkdtemp fills in the XXXXXX within the string, so the template then holds the created path.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A zip of `entries`, stored without compression, names written as given.
void write_zip(const fs::path& file, const std::vector<Entry>& entries) {
  struct archive* a = archive_write_new();
  ASSERT_EQ(archive_write_set_format_zip(a), ARCHIVE_OK);
  ASSERT_EQ(archive_write_zip_set_compression_store(a), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(a, file.c_str()), ARCHIVE_OK);
  for (const Entry& e : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_mtime(entry, 1700000000, 0);
    // Only files get a size and have bytes written after the header; folders and links carry none.
    if (e.type == Entry::Folder) {
      archive_entry_set_filetype(entry, AE_IFDIR);
      archive_entry_set_perm(entry, 0755);
    } else if (e.type == Entry::Link) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_perm(entry, 0777);
      // The target is stored exactly as given, so a case can point a link outside the folder.
      archive_entry_set_symlink(entry, e.data.c_str());
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    }
    ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name;
    if (e.type == Entry::File) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

// Reads the whole file as bytes; binary mode leaves line ends untouched.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file below `root` with its bytes, and every folder as "name/" with nothing.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    // Links are listed as "-> target" and not read through, so a link on disk shows up as such in
    // the comparison.
    if (e.is_symlink()) out[rel] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_directory()) out[rel + "/"] = "";
    else out[rel] = read(e.path());
  }
  return out;
}

// Each case unpacks into natives/1.21.1, whose parents do not yet exist, and compares the whole
// folder afterwards. A refused archive must leave it empty, even when a good entry came before the
// bad one.
TEST(Natives, EntriesLandInsideTheFolderOrTheArchiveIsRefused) {
  const std::string escape = "path escapes its folder: ";
  const std::string via_link = "path escapes its folder through a link: ";
  // A drive-prefixed name counts as escaping, and any link entry is refused, even one pointing at
  // a name inside the folder.
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::map<std::string, std::string> want;  // the natives folder afterwards
    std::string error;                         // the display text before " (native archive ...)"
  } cases[] = {
      {"every entry, META-INF included",
       {{Entry::Folder, "META-INF/", ""}, {Entry::File, "META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
        {Entry::File, "liblwjgl64.so", "ELF"}},
       {{"META-INF/", ""}, {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}, {"liblwjgl64.so", "ELF"}},
       ""},
      {"a file whose folders the archive does not list",
       {{Entry::File, "linux/x64/org/lwjgl/liblwjgl.so", "so"}},
       {{"linux/", ""}, {"linux/x64/", ""}, {"linux/x64/org/", ""}, {"linux/x64/org/lwjgl/", ""},
        {"linux/x64/org/lwjgl/liblwjgl.so", "so"}},
       ""},
      {"dot and empty components are dropped",
       {{Entry::Folder, "./", ""}, {Entry::File, "./a//./b.so", "b"}},
       {{"a/", ""}, {"a/b.so", "b"}},
       ""},
      {"an empty archive makes only the folder", {}, {}, ""},
      {"a climbing name, after a good entry", {{Entry::File, "good.so", "g"}, {Entry::File, "../escape.so", "x"}}, {},
       escape + "../escape.so"},
      {"a climbing name in the middle", {{Entry::File, "a/../../x.so", "x"}}, {}, escape + "a/../../x.so"},
      {"an absolute name", {{Entry::File, "/tmp/abs.so", "x"}}, {}, escape + "/tmp/abs.so"},
      {"a drive", {{Entry::File, "C:evil.dll", "x"}}, {}, escape + "C:evil.dll"},
      {"a link entry", {{Entry::File, "good.so", "g"}, {Entry::Link, "link.so", "/etc/passwd"}}, {},
       via_link + "link.so"},
      {"a link entry pointing inside", {{Entry::Link, "inside.so", "good.so"}}, {}, via_link + "inside.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder tmp;
    const fs::path jar = tmp.path() / "natives.jar";
    write_zip(jar, c.entries);
    const fs::path target = tmp.path() / "natives" / "1.21.1";
    auto r = extract_natives(jar, target);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().display();
      // Even an empty archive leaves the target folder made.
      EXPECT_TRUE(fs::is_directory(target));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().kind(), ErrorKind::IO);
      // The refusal names the entry, then the archive path in parentheses.
      EXPECT_EQ(r.error().display(), c.error + " (native archive " + jar.string() + ")");
    }
    EXPECT_EQ(tree(target), c.want);
    // ../escape.so resolved from natives/1.21.1 would be natives/escape.so; it must never appear.
    EXPECT_FALSE(fs::exists(tmp.path() / "natives" / "escape.so"));
  }
}

// A directory link placed in the target beforehand points outside. The entry below it is refused
// with the plain escape message, not the link one, and outside stays empty.
TEST(Natives, ALinkAlreadyOnDiskIsNotFollowed) {
  TempFolder tmp;
  const fs::path target = tmp.path() / "natives";
  fs::create_directories(target);
  fs::create_directories(tmp.path() / "outside");
  fs::create_directory_symlink(tmp.path() / "outside", target / "out");
  const fs::path jar = tmp.path() / "n.jar";
  write_zip(jar, {{Entry::File, "out/x.so", "x"}});
  auto r = extract_natives(jar, target);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "path escapes its folder: out/x.so (native archive " + jar.string() + ")");
  EXPECT_TRUE(fs::is_empty(tmp.path() / "outside"));
}

// Unpacking twice over existing files replaces a.so's old bytes and leaves other.so, which the
// archive does not hold, in place.
TEST(Natives, UnpackingAgainReplacesTheFilesAndKeepsOthers) {
  TempFolder tmp;
  const fs::path target = tmp.path() / "natives";
  const fs::path jar = tmp.path() / "n.jar";
  write_zip(jar, {{Entry::File, "a.so", "new"}});
  fs::create_directories(target);
  // Each temporary ofstream writes and closes at the end of its statement.
  std::ofstream(target / "a.so") << "old";
  std::ofstream(target / "other.so") << "kept";
  ASSERT_TRUE(extract_natives(jar, target));
  ASSERT_TRUE(extract_natives(jar, target));
  EXPECT_EQ(tree(target), (std::map<std::string, std::string>{{"a.so", "new"}, {"other.so", "kept"}}));
}

TEST(Natives, DamagedArchivesFail) {
  TempFolder tmp;
  const fs::path target = tmp.path() / "natives";

  auto missing = extract_natives(tmp.path() / "missing.jar", target);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::IO);
  // A missing archive is an IO error carrying the OS text.
  EXPECT_EQ(missing.error().display(), "No such file or directory (os error 2)");

  std::ofstream(tmp.path() / "text.jar") << "this is not a zip archive at all, just some text";
  auto not_zip = extract_natives(tmp.path() / "text.jar", target);
  ASSERT_FALSE(not_zip);
  EXPECT_EQ(not_zip.error().kind(), ErrorKind::Zip);
  // rfind from position 0 returns 0 only when the text starts with the prefix.
  EXPECT_EQ(not_zip.error().display().rfind("invalid Zip archive: ", 0), 0u) << not_zip.error().display();

  // Stored data changed after the archive was written: the CRC-32 check fails the entry.
  const fs::path jar = tmp.path() / "crc.jar";
  // Stored without compression, so the data appears verbatim and one byte can be swapped; the
  // recorded CRC-32 then no longer matches.
  write_zip(jar, {{Entry::File, "a.so", "0123456789abcdef"}});
  std::string bytes = read(jar);
  const auto at = bytes.find("0123456789abcdef");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  std::ofstream(jar, std::ios::binary | std::ios::trunc) << bytes;
  auto crc = extract_natives(jar, target);
  ASSERT_FALSE(crc);
  EXPECT_EQ(crc.error().kind(), ErrorKind::IO);
  // The failing entry leaves no a.so behind.
  EXPECT_FALSE(fs::exists(target / "a.so"));
}

// What an archive may unpack to: the sizes its files declare are added up before anything is
// written, and the bytes are counted as they are written, since a declared size may lie.
TEST(Natives, AnArchiveThatUnpacksToMoreThanItsCapIsRefused) {
  using archive_test::declare_size;
  using archive_test::make_zip;
  // 1 MiB that deflates to about 1 KiB; big enough that the reader hands out data before it
  // reaches the end of the entry (where it compares the declared size itself).
  const std::string big(1u << 20, 'A');
  // The cap is inclusive: 8 fits 1234 and 5678 exactly, while 5 plus 3 is over 7. A 1 MiB bomb
  // declared honestly is refused before writing, so small.so is not written either. Declared as 10
  // bytes, it passes that sum, small.so is written first and stays, and the count stops bomb.so at
  // 1000. The last case declares 600 MiB against the default cap, shown as 512 MiB.
  struct Case {
    const char* what;
    std::string zip;
    std::uint64_t limit;
    std::map<std::string, std::string> want;  // the natives folder afterwards
    std::string over;                          // the cap named by the refusal; empty: success
  } cases[] = {
      {"the files fit exactly", make_zip({{"a.so", "1234"}, {"b.so", "5678"}}), 8, {{"a.so", "1234"}, {"b.so", "5678"}},
       ""},
      {"a compressible file declares more", make_zip({{"small.so", "s"}, {"bomb.so", big}}), 1000, {}, "1000 bytes"},
      {"two files declare more together", make_zip({{"a.so", "12345"}, {"b.so", "678"}}), 7, {}, "7 bytes"},
      {"a file declares less than it holds", declare_size(make_zip({{"small.so", "s"}, {"bomb.so", big}}), 1u << 20, 10),
       1000, {{"small.so", "s"}}, "1000 bytes"},
      {"the default cap", declare_size(make_zip({{"bomb.so", big}}), 1u << 20, 600u << 20), kNativeArchiveLimit, {},
       "512 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder tmp;
    const fs::path jar = tmp.path() / "natives.jar";
    archive_test::write_file(jar, c.zip);
    const fs::path target = tmp.path() / "natives";
    auto r = extract_natives(jar, target, c.limit);
    if (c.over.empty()) {
      EXPECT_TRUE(r) << r.error().display();
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().kind(), ErrorKind::Zip);
      // The message names the archive path and the cap in its own wording.
      EXPECT_EQ(r.error().display(), "native archive " + jar.string() + " unpacks to more than " + c.over);
    }
    // The folder afterwards must match exactly, including files kept from before the refusal.
    EXPECT_EQ(tree(target), c.want);
  }
}

}  // namespace
}  // namespace mirvane::archive
