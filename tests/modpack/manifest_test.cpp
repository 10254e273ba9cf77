// The modpack manifest: reading (object and array forms, presence, types, duplicates), the
// two-space writer, the managed categories, target paths and CRC-32 texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mirvane/modpack/crc.h"
#include "mirvane/modpack/manifest.h"
#include "tests/fakeworld/fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace mirvane::modpack;

// Each row pairs a JSON input with one expected text, so a success and a failure are compared the
// same way by a single EXPECT_EQ.
struct Case {
  std::string input;
  std::string expected;  // the compact written form, or the error's display text
};

// On success the manifest is written back with write_json: the compact form, every member present
// in the writer's fixed order, absent optional members as null. On failure it returns the error's
// display text, which ends with the line and column where reading stopped.
std::string outcome(const std::string& input) {
  auto m = deserialize_manifest(input);
  return m ? mirvane::json::write_json(*m) : m.error().display();
}

// Works like outcome but for a single FileEntry, so the entry rules can be checked without a
// surrounding manifest. These rules are the sha1 alias, the u64 size and the seven-element array
// form.
std::string entry_outcome(const std::string& input) {
  auto e = deserialize_file_entry(input);
  return e ? mirvane::json::write_json(*e) : e.error().display();
}

// kEntry carries only the four members an entry must have. kEntryOut is the form write_json gives
// for it, with name, directory and extension printed as null, and an unknown member such as
// "mirror" simply dropped.
const std::string kEntry = R"({"path":"mods/a.jar","size":3,"hash":"0000abcd","url":"http://h/a.jar"})";
const std::string kEntryOut =
    R"({"path":"mods/a.jar","name":null,"directory":null,"size":3,"hash":"0000abcd","url":"http://h/a.jar","extension":null})";

TEST(ManifestReader, Table) {
  const std::vector<Case> cases = {
      // Only the required members: every optional one is empty and written as null.
      {R"({"version":"1","files":[]})",
       R"({"name":null,"description":null,"version":"1","generated_at":null,"base_url":null,"total_files":null,"categories":null,"files":[]})"},
      {R"({"files":[],"version":"2","total_files":null,"categories":null})",
       R"({"name":null,"description":null,"version":"2","generated_at":null,"base_url":null,"total_files":null,"categories":null,"files":[]})"},
      // Unknown keys anywhere are skipped and gone.
      {R"({"version":"1","extra":{"a":[1,{"b":null}]},"files":[{"path":"mods/a.jar","size":3,"hash":"0000abcd","url":"http://h/a.jar","mirror":"x"}]})",
       R"({"name":null,"description":null,"version":"1","generated_at":null,"base_url":null,"total_files":null,"categories":null,"files":[)" +
           kEntryOut + "]}"},
      // Every member given.
      {R"({"name":"P","description":"D","version":"3","generated_at":"2024","base_url":"http://b/","total_files":18446744073709551615,"categories":["mods","emotes"],"files":[]})",
       R"({"name":"P","description":"D","version":"3","generated_at":"2024","base_url":"http://b/","total_files":18446744073709551615,"categories":["mods","emotes"],"files":[]})"},
      // The array form: exactly 8 members, optional ones as null.
      {R"([null,null,"4",null,null,7,null,[]])",
       R"({"name":null,"description":null,"version":"4","generated_at":null,"base_url":null,"total_files":7,"categories":null,"files":[]})"},
      {R"([null,null,"4",null,null,null,null])", "invalid length 7, expected struct Manifest with 8 elements at line 1 column 35"},
      {R"([null,null,"4",null,null,null,null,[],1])", "trailing characters at line 1 column 39"},
      // Presence and types.
      {R"({"files":[]})", "missing field `version` at line 1 column 12"},
      {R"({"version":"1"})", "missing field `files` at line 1 column 15"},
      {R"({"version":"1","files":null})", "invalid type: null, expected a sequence at line 1 column 27"},
      {R"({"version":null,"files":[]})", "invalid type: null, expected a string at line 1 column 15"},
      {R"({"version":1,"files":[]})", "invalid type: integer `1`, expected a string at line 1 column 12"},
      {R"({"version":"1","version":"2","files":[]})", "duplicate field `version` at line 1 column 24"},
      {R"({"version":"1","name":null,"name":"x","files":[]})", "duplicate field `name` at line 1 column 33"},
      {R"({"version":"1","total_files":-1,"files":[]})", "invalid value: integer `-1`, expected u64 at line 1 column 31"},
      {R"({"version":"1","categories":["a",2],"files":[]})", "invalid type: integer `2`, expected a string at line 1 column 34"},
      {"\"manifest\"", "invalid type: string \"manifest\", expected struct Manifest at line 1 column 10"},
      // Whitespace around the value is fine; a byte-order mark or other text is not.
      {" \t\r\n{\"version\":\"1\",\"files\":[]}\n ",
       R"({"name":null,"description":null,"version":"1","generated_at":null,"base_url":null,"total_files":null,"categories":null,"files":[]})"},
      {"\xEF\xBB\xBF{\"version\":\"1\",\"files\":[]}", "expected value at line 1 column 1"},
  };
  // The input is streamed after a failed expectation so that the failing row can be found in the
  // table.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.input), c.expected) << c.input;
}

// Both "hash" and "sha1" fill the same member, so repeating either one, or giving both, reports a
// duplicate `hash`. Sizes must be whole non-negative values that fit in u64. Anything else is
// rejected and shown in its floating form, for example 1e3 appears as 1000.0 and
// 18446744073709551616 (2^64) as 1.8446744073709552e19.
TEST(FileEntryReader, Table) {
  const std::vector<Case> cases = {
      {kEntry, kEntryOut},
      // "sha1" fills hash; written back as "hash".
      {R"({"path":"mods/a.jar","size":3,"sha1":"0000abcd","url":"http://h/a.jar"})", kEntryOut},
      {R"({"path":"p","size":3,"hash":"a","sha1":"b","url":"u"})", "duplicate field `hash` at line 1 column 38"},
      {R"({"path":"p","size":3,"sha1":"a","sha1":"b","url":"u"})", "duplicate field `hash` at line 1 column 38"},
      {R"({"path":"p","size":3,"url":"u"})", "missing field `hash` at line 1 column 31"},
      {R"({"path":"p","size":0,"hash":"h","url":"u"})",
       R"({"path":"p","name":null,"directory":null,"size":0,"hash":"h","url":"u","extension":null})"},
      {R"({"path":"p","size":-1,"hash":"h","url":"u"})", "invalid value: integer `-1`, expected u64 at line 1 column 21"},
      {R"({"path":"p","size":1.5,"hash":"h","url":"u"})", "invalid type: floating point `1.5`, expected u64 at line 1 column 22"},
      {R"({"path":"p","size":1e3,"hash":"h","url":"u"})", "invalid type: floating point `1000.0`, expected u64 at line 1 column 22"},
      {R"({"path":"p","size":"3","hash":"h","url":"u"})", "invalid type: string \"3\", expected u64 at line 1 column 22"},
      {R"({"path":"p","size":18446744073709551616,"hash":"h","url":"u"})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 39"},
      {R"({"path":"p","directory":5,"size":1,"hash":"h","url":"u"})", "invalid type: integer `5`, expected a string at line 1 column 25"},
      {R"(["p","n","mods",1,"h","u",null])",
       R"({"path":"p","name":"n","directory":"mods","size":1,"hash":"h","url":"u","extension":null})"},
      {R"(["p","n","mods",1,"h","u"])", "invalid length 6, expected struct FileEntry with 7 elements at line 1 column 26"},
      {"7", "invalid type: integer `7`, expected struct FileEntry at line 1 column 1"},
  };
  // The input is streamed after a failed expectation so that the failing row can be found.
  for (const auto& c : cases) EXPECT_EQ(entry_outcome(c.input), c.expected) << c.input;
}

TEST(ManifestWriter, TwoSpaceForm) {
  Manifest m;
  m.version = "1.2";
  m.name = "Pack \"Q\"";
  m.categories = std::vector<std::string>{"mods"};
  FileEntry e;
  e.path = "mods\\a.jar";
  e.directory = "mods";
  e.size = 12;
  e.hash = "00ff00ff";
  e.url = "http://h/a\u00e9.jar";
  m.files.push_back(e);
  const std::string expected =
      "{\n"
      "  \"name\": \"Pack \\\"Q\\\"\",\n"
      "  \"description\": null,\n"
      "  \"version\": \"1.2\",\n"
      "  \"generated_at\": null,\n"
      "  \"base_url\": null,\n"
      "  \"total_files\": null,\n"
      "  \"categories\": [\n"
      "    \"mods\"\n"
      "  ],\n"
      "  \"files\": [\n"
      "    {\n"
      "      \"path\": \"mods\\\\a.jar\",\n"
      "      \"name\": null,\n"
      "      \"directory\": \"mods\",\n"
      "      \"size\": 12,\n"
      "      \"hash\": \"00ff00ff\",\n"
      "      \"url\": \"http://h/a\u00e9.jar\",\n"
      "      \"extension\": null\n"
      "    }\n"
      "  ]\n"
      "}";
  // serialize_manifest is compared character for character, so any change in spacing, member order
  // or escaping breaks this line.
  EXPECT_EQ(serialize_manifest(m), expected);
  // What the writer gives, the reader takes back unchanged.
  auto back = deserialize_manifest(expected);
  // ASSERT stops the test here, so the next line never dereferences a failed result.
  ASSERT_TRUE(back) << back.error().display();
  // Manifest equality covers every member. Any loss in the write-then-read round trip, such as an
  // escape, an optional that turned from empty into a value, or the path's backslash, fails here.
  EXPECT_EQ(*back, m);

  // An empty version is still a present string and is written as "". files is not optional, so an
  // empty list is written as [] and not as null.
  Manifest empty;
  empty.version = "";
  EXPECT_EQ(serialize_manifest(empty),
            "{\n  \"name\": null,\n  \"description\": null,\n  \"version\": \"\",\n  \"generated_at\": null,\n"
            "  \"base_url\": null,\n  \"total_files\": null,\n  \"categories\": null,\n  \"files\": []\n}");
}

// is_modpack_file looks only at the directory member and compares it exactly with the managed
// names. "Mods" (different case), "mods " (trailing space), an empty string and an absent
// directory all give false, even though every path here starts with mods/.
TEST(ManagedEntries, CategoryComesFromDirectoryAlone) {
  struct C {
    std::optional<std::string> directory;
    bool managed;
  };
  const std::vector<C> cases = {{"mods", true},     {"shaderpacks", true}, {"emotes", true}, {"Mods", false},
                                {"mods ", false},   {"config", false},     {"", false},      {std::nullopt, false}};
  for (const auto& c : cases) {
    FileEntry e;
    e.path = "mods/x.jar";
    e.directory = c.directory;
    // value_or prints "(none)" in place of an absent directory so the failing row is readable.
    EXPECT_EQ(is_modpack_file(e), c.managed) << c.directory.value_or("(none)");
  }
}

// entry_target_path places an entry's path under the instance folder. Backslashes count as
// separators, and empty and "." segments drop out. Paths that are absolute, UNC, drive-qualified
// (even "c:a.jar"), contain a NUL byte, climb above the instance with "..", or reduce to nothing
// give no target.
TEST(ManagedEntries, TargetPaths) {
  fakeworld::TempFolder tmp("modpack-targets-");
  const fs::path instance = tmp.path() / "instance";
  // mods must exist so that the directory link can be created inside it further down.
  fs::create_directories(instance / "mods");
  struct C {
    std::string path;
    std::optional<std::string> target;  // relative to the instance, '/'-separated; none: no target
  };
  // For example, "mods//./sub\\b.jar" reduces to mods/sub/b.jar. "mods/../../a.jar" ends one level
  // above the instance and has no target, and "./" reduces to nothing. The NUL case is built with
  // an explicit length of 11, because a plain literal would end at the NUL.
  const std::vector<C> cases = {
      {"mods/a.jar", "mods/a.jar"},
      {"mods\\a.jar", "mods/a.jar"},
      {"mods//./sub\\b.jar", "mods/sub/b.jar"},
      {"config/x.toml", "config/x.toml"},
      {"a.jar", "a.jar"},
      {"../a.jar", std::nullopt},
      {"mods/../../a.jar", std::nullopt},
      {"mods\\..\\a.jar", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\\\server\\share\\a.jar", std::nullopt},
      {"C:\\Windows\\a.dll", std::nullopt},
      {"c:a.jar", std::nullopt},
      {std::string("mods/a\0.jar", 11), std::nullopt},
      {"", std::nullopt},
      {"./", std::nullopt},
  };
  for (const auto& c : cases) {
    FileEntry e;
    e.path = c.path;
    // For a row that expects no target, the produced path is printed so a wrongly accepted path is
    // visible.
    auto t = entry_target_path(instance, e);
    if (!c.target) {
      EXPECT_FALSE(t) << c.path << " -> " << (t ? t->string() : "");
    } else {
      ASSERT_TRUE(t) << c.path;
      // Expected targets are written with '/' and joined to the instance, so the comparison does
      // not depend on how the input was separated.
      EXPECT_EQ(*t, instance / fs::path(*c.target)) << c.path;
    }
  }
  // A link inside the instance that leads out of it gives no target through it.
  fs::create_directories(tmp.path() / "outside");
  // mods/away is a link from inside the instance to a folder outside it. The text of
  // "mods/away/evil.jar" has no "..", so a check on the text alone would accept it. The call is
  // expected to give no target.
  fs::create_directory_symlink(tmp.path() / "outside", instance / "mods" / "away");
  FileEntry e;
  e.path = "mods/away/evil.jar";
  EXPECT_FALSE(entry_target_path(instance, e));
}

TEST(ManifestPlace, LocalCopyAndAddress) {
  // The local copy is manifest.json directly inside the meta folder, and the manifest address is
  // the modpack endpoint with "/manifest.json" appended.
  EXPECT_EQ(local_manifest_path("/r/meta"), fs::path("/r/meta/manifest.json"));
  mirvane::Endpoints ep = mirvane::Endpoints::defaults();
  ep.modpack = "http://127.0.0.1:9";
  EXPECT_EQ(modpack_manifest_url(ep), "http://127.0.0.1:9/manifest.json");
  // The managed folder names are checked in this exact order.
  EXPECT_EQ(MODPACK_DIRECTORIES[0], "mods");
  EXPECT_EQ(MODPACK_DIRECTORIES[1], "shaderpacks");
  EXPECT_EQ(MODPACK_DIRECTORIES[2], "emotes");
}

// crc32_hex gives the standard CRC-32 as eight lower-case hex digits. "123456789" gives cbf43926,
// the well-known check value, and empty input gives 00000000.
TEST(CrcTexts, Table) {
  struct C {
    std::string bytes;
    std::string text;
  };
  const std::vector<C> cases = {
      {"", "00000000"},
      {"a", "e8b7be43"},
      {"123456789", "cbf43926"},
      {"The quick brown fox jumps over the lazy dog", "414fa339"},
      {std::string(1, '\0'), "d202ef8d"},
      {"ajy", "009f32b0"},  // a checksum with leading zero digits keeps them
  };
  fakeworld::TempFolder tmp("modpack-crc-");
  int n = 0;
  // Each row's bytes are also written to their own file (f0, f1, ...), so file_crc32_hex is
  // checked against the in-memory result for the same bytes, including an empty file and a single
  // NUL byte.
  for (const auto& c : cases) {
    EXPECT_EQ(crc32_hex(c.bytes), c.text) << c.bytes;
    const fs::path file = tmp.path() / ("f" + std::to_string(n++));
    fakeworld::write_file(file, c.bytes);
    auto from_file = file_crc32_hex(file);
    ASSERT_TRUE(from_file);
    EXPECT_EQ(*from_file, c.text);
  }
  // A file bigger than one read piece.
  std::string big(3 * 1024 * 1024 + 17, 'x');
  // The size of 3 MiB plus 17 bytes forces several reads with a short last piece. Every 4099th
  // byte is set to the low byte of its index, so a skipped, repeated or reordered piece would
  // change the checksum.
  for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>(i);
  fakeworld::write_file(tmp.path() / "big", big);
  // The result is dereferenced unchecked; a failure here would not be a plain mismatch.
  EXPECT_EQ(*file_crc32_hex(tmp.path() / "big"), crc32_hex(big));
  // Failures are the system's.
  EXPECT_EQ(file_crc32_hex(tmp.path() / "missing").error().display(), "No such file or directory (os error 2)");
  // Errors carry the operating system's message and number: 2 for a missing file, and 21 when the
  // path is a directory.
  EXPECT_EQ(file_crc32_hex(tmp.path()).error().display(), "Is a directory (os error 21)");
}

TEST(CrcTexts, OnlyEightLowerCaseDigitsNameAChecksum) {
  // Parsing the text form gives back the number.
  EXPECT_EQ(parse_crc32_text("cbf43926"), 0xcbf43926u);
  EXPECT_EQ(parse_crc32_text("00000000"), 0u);
  // Only exactly eight characters from 0-9 and a-f are accepted. Upper case, seven or nine digits,
  // an empty string, a leading space, a 'g' and an "0x" prefix all give nothing.
  for (const char* bad : {"CBF43926", "cbf4392", "cbf439260", "", " bf43926", "cbf4392g", "0x000000"}) {
    EXPECT_FALSE(parse_crc32_text(bad)) << bad;
  }
  // crc32_text always pads to eight digits: 0xabcdef becomes "00abcdef".
  EXPECT_EQ(crc32_text(0xabcdef), "00abcdef");
}

}  // namespace
