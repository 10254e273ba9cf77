// The records of the loaders' documents: loader profiles, their arguments and libraries,
// installer profiles, the Fabric and Quilt listings. Each row reads its input from bytes and from
// text, and a row that reads is also written and read back (tests/metadata/record_check.h).
#include <gtest/gtest.h>

#include "tests/archive/zip_writer.h"

#include "mirvane/loader/listings.h"
#include "mirvane/loader/loader_json.h"
#include "tests/metadata/record_check.h"

namespace {

using metadata_test::check;
using metadata_test::run_cases;
namespace lj = mirvane::loader_json;

// The four leading members of a CustomMeta, without braces, so a row can splice them in anywhere
// among other keys, as the "keys in any order" row does.
#define META_HEAD R"("id":"neoforge-1","inheritsFrom":"1.21.1","releaseTime":"r","time":"t")"
// The same four members with the opening brace, as every written CustomMeta begins; the written
// form puts these first whatever order the input used.
#define META_OUT_HEAD R"({"id":"neoforge-1","inheritsFrom":"1.21.1","releaseTime":"r","time":"t")"

TEST(LoaderRecords, CustomMeta) {
  // In the array form the eight values follow member order: id, inheritsFrom, releaseTime, time,
  // type, mainClass, arguments, libraries. A null type is left out when written. Seven values fail
  // on length, and a ninth fails as trailing characters.
  run_cases({
      {"type absent", check<lj::CustomMeta>,
       "{" META_HEAD R"(,"mainClass":"M","arguments":{},"libraries":[]})",
       META_OUT_HEAD R"(,"mainClass":"M","arguments":{},"libraries":[]})"},
      {"type null, keys in any order, unknown keys of any depth", check<lj::CustomMeta>,
       R"({"libraries":[],"x":{"a":[[[{"b":null}]]]},"arguments":{"jvm":[]},"type":null,"x":1,)" META_HEAD
       R"(,"mainClass":"M"})",
       META_OUT_HEAD R"(,"mainClass":"M","arguments":{"jvm":[]},"libraries":[]})"},
      {"type kept", check<lj::CustomMeta>,
       "{" META_HEAD R"(,"type":"release","mainClass":"M","arguments":{},"libraries":[]})",
       META_OUT_HEAD R"(,"type":"release","mainClass":"M","arguments":{},"libraries":[]})"},
      {"empty object names id first", check<lj::CustomMeta>, "{}", "missing field `id` at line 1 column 2"},
      {"id and libraries missing: id", check<lj::CustomMeta>,
       R"({"inheritsFrom":"1","releaseTime":"r","time":"t","mainClass":"M","arguments":{}})",
       "missing field `id` at line 1 column 80"},
      {"mainClass in other letter case is unknown", check<lj::CustomMeta>,
       "{" META_HEAD R"(,"mainclass":"M","arguments":{},"libraries":[]})",
       "missing field `mainClass` at line 1 column 118"},
      {"type null then type again", check<lj::CustomMeta>, R"({"type":null,"type":"x"})",
       "duplicate field `type` at line 1 column 19"},
      {"repeat reported before its bad value", check<lj::CustomMeta>, R"({"id":"a","id":nonsense})",
       "duplicate field `id` at line 1 column 14"},
      {"syntax error before the missing member", check<lj::CustomMeta>, R"({"id":"a","x":[1,}])",
       "expected value at line 1 column 18"},
      {"number as id", check<lj::CustomMeta>, R"({"id":5})", "invalid type: integer `5`, expected a string at line 1 column 7"},
      {"arguments null", check<lj::CustomMeta>, "{" META_HEAD R"(,"mainClass":"M","arguments":null})",
       "invalid type: null, expected struct Arguments at line 1 column 104"},
      {"libraries null", check<lj::CustomMeta>,
       "{" META_HEAD R"(,"mainClass":"M","arguments":{},"libraries":null})",
       "invalid type: null, expected a sequence at line 1 column 119"},
      {"array form of eight", check<lj::CustomMeta>, R"(["neoforge-1","1.21.1","r","t",null,"M",[null,[]],[]])",
       META_OUT_HEAD R"(,"mainClass":"M","arguments":{"jvm":[]},"libraries":[]})"},
      {"array form of seven", check<lj::CustomMeta>, R"(["a","b","r","t",null,"M",{}])",
       "invalid length 7, expected struct CustomMeta with 8 elements at line 1 column 29"},
      {"array form of nine", check<lj::CustomMeta>, R"(["a","b","r","t",null,"M",{},[],1])",
       "trailing characters at line 1 column 33"},
      {"a string", check<lj::CustomMeta>, R"("meta")",
       "invalid type: string \"meta\", expected struct CustomMeta at line 1 column 6"},
      {"trailing white space is fine, a trailing character is not", check<lj::CustomMeta>,
       R"(["a","b","r","t",null,"M",{},[]] x)", "trailing characters at line 1 column 34"},
  });
}

// Arguments reads as an object or as the pair [game, jvm]. A null or absent half is not written.
// An entry is a plain string or a {rules, value} object, and a rule in array form is read
// positionally, as ["allow",null,null] shows.
TEST(LoaderRecords, Arguments) {
  // Any fault inside an entry, such as an unknown system name, a repeated key or a bad action
  // value, surfaces only as "did not match any variant" at the column where that entry ends. An
  // action given as the one-key object {"allow":null} reads as the plain variant.
  run_cases({
      {"empty object: both none", check<lj::Arguments>, "{}", "{}"},
      {"null game, empty jvm", check<lj::Arguments>, "[null,[]]", R"({"jvm":[]})"},
      {"empty array", check<lj::Arguments>, "[]",
       "invalid length 0, expected struct Arguments with 2 elements at line 1 column 2"},
      {"third element", check<lj::Arguments>, "[null,null,null]", "trailing characters at line 1 column 12"},
      {"game repeated", check<lj::Arguments>, R"({"game":[],"game":[]})", "duplicate field `game` at line 1 column 17"},
      {"jvm not a list", check<lj::Arguments>, R"({"jvm":"-Xmx"})",
       "invalid type: string \"-Xmx\", expected a sequence at line 1 column 13"},
      {"texts and conditional entries", check<lj::Arguments>,
       R"({"game":["--a",{"rules":[],"value":"b"}],"jvm":[{"value":["-X","-Y"],"rules":[["allow",null,null]]}]})",
       R"({"game":["--a",{"rules":[],"value":"b"}],"jvm":[{"rules":[{"action":"allow"}],"value":["-X","-Y"]}]})"},
      {"a number entry", check<lj::Arguments>, R"({"game":[5]})",
       "data did not match any variant of untagged enum Element at line 1 column 11"},
      {"an unknown system in a rule", check<lj::Arguments>,
       R"({"jvm":[{"rules":[{"action":"allow","os":{"name":"macos"}}],"value":"x"}]})",
       "data did not match any variant of untagged enum Element at line 1 column 73"},
      {"a repeated key inside an entry", check<lj::Arguments>, R"({"jvm":[{"rules":[],"rules":[],"value":"x"}]})",
       "data did not match any variant of untagged enum Element at line 1 column 44"},
      {"action as a one-key object", check<lj::Arguments>,
       R"({"game":[{"rules":[{"action":{"allow":null}}],"value":"x"}]})",
       R"({"game":[{"rules":[{"action":"allow"}],"value":"x"}]})"},
      {"action object with a value", check<lj::Arguments>,
       R"({"game":[{"rules":[{"action":{"allow":1}}],"value":"x"}]})",
       "data did not match any variant of untagged enum Element at line 1 column 56"},
  });
}

// A Library is written in the fixed order name, url, md5, sha1, sha256, sha512, size, downloads,
// whatever the input order. Keys match by exact letter case, so "Name" and "SHA1" are unknown and
// ignored.
TEST(LoaderRecords, Library) {
  // size is read as a signed 64-bit integer, so -1 passes and 9223372036854775807 is the largest
  // value. A float is rejected even when whole: 1e3 is reported as 1000.0. A classifier entry
  // gains "path":null when written. The last row goes through Installer to show that a null entry
  // in a library list is rejected.
  run_cases({
      {"name only", check<lj::Library>, R"({"name":"a:b:1"})", R"({"name":"a:b:1"})"},
      {"empty object", check<lj::Library>, "{}", "missing field `name` at line 1 column 2"},
      {"all members, any order", check<lj::Library>,
       R"({"size":-1,"downloads":{},"sha512":"5","sha256":"2","sha1":"1","md5":"m","url":"u","name":"n"})",
       R"({"name":"n","url":"u","md5":"m","sha1":"1","sha256":"2","sha512":"5","size":-1,"downloads":{}})"},
      {"url null then url", check<lj::Library>, R"({"url":null,"url":"u"})", "duplicate field `url` at line 1 column 17"},
      {"Name is not name", check<lj::Library>, R"({"Name":"n"})", "missing field `name` at line 1 column 12"},
      {"SHA1 is ignored", check<lj::Library>, R"({"name":"n","SHA1":"x"})", R"({"name":"n"})"},
      {"size with a fraction", check<lj::Library>, R"({"name":"n","size":10.0})",
       "invalid type: floating point `10.0`, expected i64 at line 1 column 23"},
      {"size with an exponent", check<lj::Library>, R"({"name":"n","size":1e3})",
       "invalid type: floating point `1000.0`, expected i64 at line 1 column 22"},
      {"size as a string", check<lj::Library>, R"({"name":"n","size":"10"})",
       "invalid type: string \"10\", expected i64 at line 1 column 23"},
      {"largest size", check<lj::Library>, R"({"name":"n","size":9223372036854775807})",
       R"({"name":"n","size":9223372036854775807})"},
      {"size above i64", check<lj::Library>, R"({"name":"n","size":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 38"},
      {"name null", check<lj::Library>, R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
      {"url a number", check<lj::Library>, R"({"name":"n","url":5})",
       "invalid type: integer `5`, expected a string at line 1 column 19"},
      {"classifiers with natives-macos", check<lj::Library>,
       R"({"name":"n","downloads":{"classifiers":{"natives-macos":{"sha1":"s","size":1,"url":"u"}}}})",
       R"({"name":"n","downloads":{"classifiers":{"natives-macos":{"sha1":"s","size":1,"url":"u","path":null}}}})"},
      {"array form: name and seven nulls", check<lj::Library>, R"(["n",null,null,null,null,null,null,null])",
       R"({"name":"n"})"},
      {"array form of seven", check<lj::Library>, R"(["n",null,null,null,null,null,null])",
       "invalid length 7, expected struct Library with 8 elements at line 1 column 35"},
      {"array form of nine", check<lj::Library>, R"(["n",null,null,null,null,null,null,null,null])",
       "trailing characters at line 1 column 41"},
      {"a null library in a list", check<lj::Installer>, R"({"libraries":[null]})",
       "invalid type: null, expected struct Library at line 1 column 18"},
  });
}

// An Installer is written as data, processors, libraries, mirrorList, and its array form takes
// four values in that order, with libraries third.
TEST(LoaderRecords, Installer) {
  // A null optional member is dropped, but an empty data or processors is kept, so absent and
  // empty stay distinct. A processor without success is written with success false, and sides and
  // outputs as null. Inside data both client and server are required. A variable named twice keeps
  // the later one instead of failing as a repeated struct field does.
  run_cases({
      {"libraries only", check<lj::Installer>, R"({"libraries":[]})", R"({"libraries":[]})"},
      {"empty object", check<lj::Installer>, "{}", "missing field `libraries` at line 1 column 2"},
      {"empty array", check<lj::Installer>, "[]",
       "invalid length 0, expected struct Installer with 4 elements at line 1 column 2"},
      {"three values", check<lj::Installer>, "[null,null,[]]",
       "invalid length 3, expected struct Installer with 4 elements at line 1 column 14"},
      {"four values", check<lj::Installer>, "[null,null,[],null]", R"({"libraries":[]})"},
      {"libraries null", check<lj::Installer>, R"({"libraries":null})",
       "invalid type: null, expected a sequence at line 1 column 17"},
      {"optional members null", check<lj::Installer>,
       R"({"data":null,"processors":null,"mirrorList":null,"libraries":[]})", R"({"libraries":[]})"},
      {"empty data and processors are kept", check<lj::Installer>, R"({"data":{},"processors":[],"libraries":[]})",
       R"({"data":{},"processors":[],"libraries":[]})"},
      {"data repeated after null", check<lj::Installer>, R"({"data":null,"data":{}})",
       "duplicate field `data` at line 1 column 19"},
      {"Libraries is unknown", check<lj::Installer>, R"({"Libraries":[],"x":{"y":[[{}]]}})",
       "missing field `libraries` at line 1 column 33"},
      {"a processor without success has not run", check<lj::Installer>,
       R"({"processors":[{"jar":"j","classpath":[],"args":[]}],"libraries":[]})",
       R"({"processors":[{"classpath":[],"args":[],"sides":null,"outputs":null,"jar":"j","success":false}],"libraries":[]})"},
      {"a processor that has run", check<lj::Installer>,
       R"({"processors":[{"jar":"j","classpath":[],"args":[],"success":true}],"libraries":[]})",
       R"({"processors":[{"classpath":[],"args":[],"sides":null,"outputs":null,"jar":"j","success":true}],"libraries":[]})"},
      {"data without server", check<lj::Installer>, R"({"data":{"A":{"client":"c"}},"libraries":[]})",
       "missing field `server` at line 1 column 27"},
      {"a variable named twice keeps the later", check<lj::Installer>,
       R"({"data":{"A":{"client":"1","server":""},"A":{"client":"2","server":""}},"libraries":[]})",
       R"({"data":{"A":{"client":"2","server":""}},"libraries":[]})"},
      {"mirror list kept", check<lj::Installer>, R"({"mirrorList":"https://m","libraries":[]})",
       R"({"libraries":[],"mirrorList":"https://m"})"},
      {"a number", check<lj::Installer>, "5", "invalid type: integer `5`, expected struct Installer at line 1 column 1"},
      {"null", check<lj::Installer>, "null", "invalid type: null, expected struct Installer at line 1 column 4"},
  });
}

// FabricLoader has five members, ending with stable. QuiltLoader has the same members without
// stable: a stable in its input is ignored as unknown, and its array form needs four values.
// Version is version then stable.
TEST(LoaderRecords, FabricAndQuiltListings) {
// One Fabric entry in its written order; it serves as both input and expected output, and is
// spliced into the list bodies below.
#define FABRIC R"({"separator":".","build":1,"maven":"m","version":"0.16.0","stable":false})"
  // separator accepts only "+build." or ".", either as a string or as a one-key object, and is
  // always written back as the string.
  run_cases({
      {"fabric entry", check<lj::FabricLoader>, FABRIC, FABRIC},
      {"fabric array form", check<lj::FabricLoader>, R"(["+build.",7,"m","v",true])",
       R"({"separator":"+build.","build":7,"maven":"m","version":"v","stable":true})"},
      {"fabric array of four", check<lj::FabricLoader>, R"(["+build.",7,"m","v"])",
       "invalid length 4, expected struct FabricLoader with 5 elements at line 1 column 21"},
      {"fabric without stable", check<lj::FabricLoader>, R"({"separator":".","build":1,"maven":"m","version":"v"})",
       "missing field `stable` at line 1 column 53"},
      {"fabric build not an integer", check<lj::FabricLoader>,
       R"({"separator":".","build":"1","maven":"m","version":"v","stable":true})",
       "invalid type: string \"1\", expected i64 at line 1 column 28"},
      {"separator outside the two", check<lj::FabricLoader>,
       R"({"separator":"-","build":1,"maven":"m","version":"v","stable":true})",
       "unknown variant `-`, expected `+build.` or `.` at line 1 column 16"},
      {"separator as a one-key object", check<lj::FabricLoader>,
       R"({"separator":{".":null},"build":1,"maven":"m","version":"v","stable":true})",
       R"({"separator":".","build":1,"maven":"m","version":"v","stable":true})"},
      {"a string for a record", check<lj::FabricLoader>, R"("x")",
       "invalid type: string \"x\", expected struct FabricLoader at line 1 column 3"},
      {"quilt entry with stable", check<lj::QuiltLoader>, FABRIC,
       R"({"separator":".","build":1,"maven":"m","version":"0.16.0"})"},
      {"quilt array of three", check<lj::QuiltLoader>, R"([".",1,"m"])",
       "invalid length 3, expected struct QuiltLoader with 4 elements at line 1 column 11"},
      {"game version", check<lj::Version>, R"({"stable":true,"version":"1.21.1"})", R"({"version":"1.21.1","stable":true})"},
      {"game version array of one", check<lj::Version>, R"(["1.21.1"])",
       "invalid length 1, expected struct Version with 2 elements at line 1 column 10"},
      {"game version not a record", check<lj::Version>, "true",
       "invalid type: boolean `true`, expected struct Version at line 1 column 4"},
  });
}

// The list parsers take a whole response body and return the parsed entries or an error.
TEST(LoaderRecords, WholeListBodies) {
  struct Row {
    std::string_view body;
    // Holding either the count or the error text lets one comparison cover both outcomes.
    std::string expected;  // the entry count, or the error text
  };
  // Turns a body into the entry count on success, or into the error's display text.
  auto fabric = [](std::string_view body) {
    auto r = lj::parse_fabric_loader_list(body);
    return r ? std::to_string(r->size()) : r.error().display();
  };
  // Trailing white space after the list passes, but any other character fails. An empty body fails
  // at column 0. In "[" FABRIC ",{}]" the entry is 73 characters long, so the empty second
  // object's closing brace is column 77, and separator is its first required member reported
  // missing.
  const Row rows[] = {
      {"[]", "0"},
      {"[] \n\t\r", "0"},
      {"[] x", "trailing characters at line 1 column 4"},
      {"[" FABRIC "," FABRIC "]", "2"},
      {"[" FABRIC ",{}]", "missing field `separator` at line 1 column 77"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const Row& row : rows) {
    // Names the failing body in the test output.
    SCOPED_TRACE(std::string(row.body));
    EXPECT_EQ(fabric(row.body), row.expected);
  }
  // A Quilt listing entry needs no stable member.
  auto quilt = lj::parse_quilt_loader_list(R"([{"separator":"+build.","build":2,"maven":"q","version":"0.26.4"}])");
  ASSERT_TRUE(quilt);
  EXPECT_EQ(quilt->at(0).version, "0.26.4");
  auto games = lj::parse_game_version_list(R"([{"version":"1.21.1","stable":true},{"version":"24w33a","stable":false}])");
  ASSERT_TRUE(games);
  EXPECT_EQ(games->size(), 2u);
  // Version compares by value, in the order version then stable.
  EXPECT_EQ(games->at(1), (lj::Version{"24w33a", false}));
}

// The key lookup returns a member's position in Library's written order, 0 to 7. Any other key,
// including a different letter case or the empty string, gives 8, one past the last member.
TEST(LoaderRecords, LibraryKeys) {
  const std::pair<std::string_view, std::size_t> rows[] = {
      {"name", 0}, {"url", 1}, {"md5", 2}, {"sha1", 3}, {"sha256", 4}, {"sha512", 5},
      {"size", 6}, {"downloads", 7}, {"Name", 8}, {"SHA1", 8}, {"", 8},
  };
  for (const auto& [key, index] : rows) EXPECT_EQ(lj::loader_library_field_key(key), index) << key;
}

// Each stored file is read both as an Installer and as a CustomMeta, so one row shows how the same
// bytes fare as either record.
TEST(LoaderRecords, StoredCopies) {
  archive_test::TempDir tmp;
  const auto dir = tmp.path();
  // Readable as an Installer, but as a CustomMeta it lacks id.
  archive_test::write_file(dir / "installer.json", R"({"libraries":[],"data":{}})");
  // Read as an Installer, only libraries survives and the other members are dropped as unknown.
  archive_test::write_file(dir / "version.json",
                           "{" META_HEAD R"(,"mainClass":"M","arguments":{"game":["--demo"]},"libraries":[]})");
  // The byte \xff is never valid UTF-8, so reading this file fails before any JSON parsing, as an
  // IO failure.
  archive_test::write_file(dir / "not-utf8.json", "{\"libraries\":[],\"mirrorList\":\"\xff\"}");
  archive_test::write_file(dir / "incomplete.json", "{\n  \"data\": {}\n}");
  struct Row {
    const char* file;
    std::string installer;  // the written record, or the error text
    std::string custom_meta;
    // Defaults to Json; the rows for a missing file and for invalid UTF-8 override it with IO. It
    // is checked only when a read fails.
    mirvane::ErrorKind failure = mirvane::ErrorKind::Json;  // the kind of either failure
  };
  // missing.json is never written, so both readers report the system's no-such-file error.
  const Row rows[] = {
      {"installer.json", R"({"data":{},"libraries":[]})", "missing field `id` at line 1 column 26"},
      {"version.json", R"({"libraries":[]})",
       META_OUT_HEAD R"(,"mainClass":"M","arguments":{"game":["--demo"]},"libraries":[]})"},
      {"missing.json", "No such file or directory (os error 2)", "No such file or directory (os error 2)",
       mirvane::ErrorKind::IO},
      {"not-utf8.json", "stream did not contain valid UTF-8", "stream did not contain valid UTF-8",
       mirvane::ErrorKind::IO},
      {"incomplete.json", "missing field `libraries` at line 3 column 1", "missing field `id` at line 3 column 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    auto installer = lj::read_installer_file(dir / row.file);
    // A successful read is compared by writing it back out as JSON, and a failed one by its
    // display text.
    EXPECT_EQ(installer ? mirvane::json::write_json(*installer) : installer.error().display(), row.installer);
    if (!installer) {
      // Separates a parse failure, of kind Json, from a file failure, of kind IO, when the display
      // text alone would not.
      EXPECT_EQ(installer.error().kind(), row.failure);
    }
    auto meta = lj::read_custom_meta_file(dir / row.file);
    // The same comparison for the CustomMeta reader.
    EXPECT_EQ(meta ? mirvane::json::write_json(*meta) : meta.error().display(), row.custom_meta);
    if (!meta) {
      // The same kind check for the CustomMeta reader.
      EXPECT_EQ(meta.error().kind(), row.failure);
    }
  }
}

}  // namespace
