// The documents read on their own: asset index, version manifest, Java runtime listing and
// runtime file manifest.
#include <gtest/gtest.h>

#include "mirvane/metadata/asset_index.h"
#include "mirvane/metadata/java_runtime.h"
#include "mirvane/metadata/version_manifest.h"
#include "record_check.h"

namespace {

using metadata_test::check;
using metadata_test::run_cases;
namespace ai = mirvane::metadata::asset_index;
namespace jr = mirvane::metadata::java_runtime;
namespace vm = mirvane::metadata::version_manifest;

// Rows for the asset index: objects is the one required member, while virtual and map_to_resources
// are optional flags. A null flag reads as unset and is not written back, but false is kept. In
// these rows the output puts objects first, then virtual, then map_to_resources, whatever order
// the input used. Unknown keys are skipped both at the top level and inside each object entry.
TEST(AssetIndexDocument, ReadAndWrite) {
  // The array form is read by position, so [{},null,true] leaves virtual unset and sets
  // map_to_resources, and a short array fails with the expected count. A repeated objects member
  // is an error, but a repeated name inside objects keeps the later entry. Sizes are unsigned
  // 64-bit: -1 and 1.5 fail and 18446744073709551615 is accepted. Trailing blanks pass and any
  // other trailing character fails.
  run_cases({
      {"objects required", check<ai::AssetIndex>, "{}", "missing field `objects` at line 1 column 2"},
      {"empty index", check<ai::AssetIndex>, R"({"objects":{}})", R"({"objects":{}})"},
      {"null flag unset", check<ai::AssetIndex>, R"({"objects":{},"virtual":null})", R"({"objects":{}})"},
      {"false flag kept", check<ai::AssetIndex>, R"({"objects":{},"virtual":false})",
       R"({"objects":{},"virtual":false})"},
      {"flags in order", check<ai::AssetIndex>, R"({"map_to_resources":true,"objects":{},"virtual":true})",
       R"({"objects":{},"virtual":true,"map_to_resources":true})"},
      {"other keys at both levels skipped", check<ai::AssetIndex>,
       R"({"x":[1],"objects":{"icons/a.png":{"size":1,"hash":"ab","y":{}}}})",
       R"({"objects":{"icons/a.png":{"hash":"ab","size":1}}})"},
      {"array form", check<ai::AssetIndex>, R"([{},null,true])", R"({"objects":{},"map_to_resources":true})"},
      {"array form too short", check<ai::AssetIndex>, R"([{}])",
       "invalid length 1, expected struct AssetIndex with 3 elements at line 1 column 4"},
      {"objects repeated", check<ai::AssetIndex>, R"({"objects":{},"objects":{}})",
       "duplicate field `objects` at line 1 column 23"},
      {"a name repeated keeps the second", check<ai::AssetIndex>,
       R"({"objects":{"a":{"hash":"1","size":1},"a":{"hash":"2","size":2}}})",
       R"({"objects":{"a":{"hash":"2","size":2}}})"},
      {"object as an array", check<ai::AssetIndex>, R"({"objects":{"a":["h",3]}})",
       R"({"objects":{"a":{"hash":"h","size":3}}})"},
      {"object array too short", check<ai::AssetIndex>, R"({"objects":{"a":["h"]}})",
       "invalid length 1, expected struct File with 2 elements at line 1 column 21"},
      {"negative size", check<ai::AssetIndex>, R"({"objects":{"a":{"hash":"h","size":-1}}})",
       "invalid value: integer `-1`, expected u64 at line 1 column 37"},
      {"size with a fraction", check<ai::AssetIndex>, R"({"objects":{"a":{"hash":"h","size":1.5}}})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 38"},
      {"largest size", check<ai::AssetIndex>, R"({"objects":{"a":{"hash":"h","size":18446744073709551615}}})",
       R"({"objects":{"a":{"hash":"h","size":18446744073709551615}}})"},
      {"missing hash first", check<ai::AssetIndex>, R"({"objects":{"a":{}}})",
       "missing field `hash` at line 1 column 18"},
      {"objects as an array", check<ai::AssetIndex>, R"({"objects":[]})",
       "invalid type: sequence, expected a map at line 1 column 11"},
      {"a text", check<ai::AssetIndex>, R"("x")", "invalid type: string \"x\", expected struct AssetIndex at line 1 column 3"},
      {"trailing white space", check<ai::AssetIndex>, "{\"objects\":{}} \n\t ", R"({"objects":{}})"},
      {"trailing text", check<ai::AssetIndex>, R"({"objects":{}} x)", "trailing characters at line 1 column 16"},
  });
}

// Fifty names get sizes of i shifted left by 33, so i = 49 gives 49 * 2^33, far above 32 bits,
// which checks that large sizes survive storing intact. Each hash is 40 copies of one of six
// letters, chosen by i % 6.
TEST(AssetIndexDocument, StoredFormReadsBackEqual) {
  ai::AssetIndex index;
  for (int i = 0; i < 50; ++i) {
    index.objects["minecraft/sounds/" + std::to_string(i) + ".ogg"] = {std::string(40, 'a' + i % 6),
                                                                        static_cast<std::uint64_t>(i) << 33};
  }
  // A quote and a backslash in a key check that escaping in the written form reads back to the
  // same name.
  index.objects["name with \"quote\" and \\"] = {"h", 0};
  // virtual_ set to false must survive storing, because a false flag is written and not treated as
  // absent.
  index.virtual_ = false;
  // The stored text is read through both the text and the byte entry points, and each result must
  // equal the original index.
  const std::string stored = ai::serialize_asset_index(index);
  auto from_text = ai::parse_asset_index_str(stored);
  auto from_bytes = ai::parse_asset_index(stored);
  ASSERT_TRUE(from_text) << from_text.error().display();
  ASSERT_TRUE(from_bytes) << from_bytes.error().display();
  EXPECT_TRUE(*from_text == index);
  EXPECT_TRUE(*from_bytes == index);
  // map_to_resources was never set, so after the round trip it must still be unset rather than
  // false.
  EXPECT_FALSE(from_text->map_to_resources.has_value());
}

// ENTRY builds one manifest entry with the type spliced in raw, so a case can give the type as
// quoted text, as an object or as a number. The id also forms the url.
#define ENTRY(ID, TYPE) \
  R"({"id":")" ID R"(","type":)" TYPE R"(,"url":"https://m/)" ID R"(.json","time":"t","releaseTime":"r"})"
// ENTRY_OUT is the written form of an entry, where the type is always quoted text.
#define ENTRY_OUT(ID, TYPE) \
  R"({"id":")" ID R"(","type":")" TYPE R"(","url":"https://m/)" ID R"(.json","time":"t","releaseTime":"r"})"

// Version manifest rows: latest may be an object or a two-element array, and unknown keys are
// skipped. A type given as a one-key object holding null reads the same as the plain text. An
// unknown type fails the whole manifest, not just its entry, and a one-key object holding a
// non-null value is refused. A missing member, a short array, trailing text and empty input each
// fail, and the error gives the position.
TEST(VersionManifestDocument, Read) {
  run_cases({
      {"empty versions", check<vm::VersionManifest>, R"({"latest":{"release":"a","snapshot":"b"},"versions":[]})",
       R"({"latest":{"release":"a","snapshot":"b"},"versions":[]})"},
      {"extra keys skipped, type as a one-key object", check<vm::VersionManifest>,
       R"({"x":1,"latest":["a","b"],"versions":[)" ENTRY("1.0", R"({"release":null})") "]}",
       R"({"latest":{"release":"a","snapshot":"b"},"versions":[)" ENTRY_OUT("1.0", "release") "]}"},
      {"unknown type fails the whole manifest", check<vm::VersionManifest>,
       R"({"latest":["a","b"],"versions":[)" ENTRY("1.0", R"("release")") "," ENTRY("b1", R"("beta")") "]}",
       "unknown variant `beta`, expected one of `old_alpha`, `old_beta`, `release`, `snapshot` "
       "at line 1 column 142"},
      {"type as a number", check<vm::VersionManifest>, R"({"latest":["a","b"],"versions":[)" ENTRY("1", "5") "]}",
       "expected value at line 1 column 50"},
      {"type object holding a value", check<vm::Version>, R"({"type":{"release":1}})",
       "invalid type: integer `1`, expected unit at line 1 column 20"},
      {"entry without releaseTime", check<vm::Version>,
       R"({"id":"1","type":"old_beta","url":"u","time":"t"})", "missing field `releaseTime` at line 1 column 49"},
      {"entry array too short", check<vm::Version>, R"(["1","old_alpha","u","t"])",
       "invalid length 4, expected struct Version with 5 elements at line 1 column 25"},
      {"latest array too short", check<vm::Latest>, R"(["a"])",
       "invalid length 1, expected struct Latest with 2 elements at line 1 column 5"},
      {"missing latest", check<vm::VersionManifest>, R"({"versions":[]})", "missing field `latest` at line 1 column 15"},
      {"trailing text", check<vm::VersionManifest>, R"({"latest":["a","b"],"versions":[]} ;)",
       "trailing characters at line 1 column 36"},
      {"empty input", check<vm::VersionManifest>, "", "EOF while parsing a value at line 1 column 0"},
  });
}

// The list holds two entries with the identical id "1.21.1", a snapshot first and a release
// second, plus a longer id that has it as a prefix.
TEST(VersionManifestDocument, FindTakesTheFirstExactId) {
  auto m = vm::parse_version_manifest(R"({"latest":["a","b"],"versions":[)" ENTRY("1.21.1", R"("snapshot")") ","
                                      ENTRY("1.21.1", R"("release")") "," ENTRY("1.21.1-rc1", R"("snapshot")") "]}");
  ASSERT_TRUE(m) << m.error().display();
  ASSERT_NE(m->find("1.21.1"), nullptr);
  // Comparing addresses shows that find returns a pointer to the first matching element inside
  // versions, not a copy, so the snapshot wins over the later release.
  EXPECT_EQ(m->find("1.21.1"), &m->versions[0]);
  EXPECT_EQ(m->find("1.21.1")->type, vm::VersionType::Snapshot);
  // "1.21" is only a prefix of real ids and "1.21.1-RC1" differs from an existing id only in case,
  // so neither matches and find returns nullptr.
  EXPECT_EQ(m->find("1.21"), nullptr);
  EXPECT_EQ(m->find("1.21.1-RC1"), nullptr);
}

// FILEMAP is one download entry with sha1, size and url.
#define FILEMAP R"({"sha1":"s","size":1,"url":"u"})"
// BUILD wraps FILEMAP as one runtime build, with availability, the manifest download and a version
// name.
#define BUILD R"({"availability":{"group":1,"progress":100},"manifest":)" FILEMAP R"(,"version":{"name":"21.0.7","released":"r"}})"

// The runtime listing maps platform to component to a list of builds, and every level may be
// empty. A repeated platform key keeps the second value and drops all components of the first.
// Availability group is u32 and progress is u16, so 4294967296 and 65536 fail while 4294967295 and
// 65535 pass. The file manifest requires files, and its array form needs exactly one element.
TEST(JavaRuntimeDocuments, Read) {
  // A file entry needs only its type. Null downloads, executable and target are dropped on
  // writing, and the array form needs all four positions. Downloads requires raw, so lzma alone
  // fails. A path repeated in files keeps the later entry.
  run_cases({
      {"empty listing", check<jr::JavaRuntimeIndex>, "{}", "{}"},
      {"platform without components", check<jr::JavaRuntimeIndex>, R"({"windows-x64":{}})", R"({"windows-x64":{}})"},
      {"component without builds", check<jr::JavaRuntimeIndex>, R"({"linux":{"jre-legacy":[]}})",
       R"({"linux":{"jre-legacy":[]}})"},
      {"listing as an array", check<jr::JavaRuntimeIndex>, "[]", "invalid type: sequence, expected a map at line 1 column 0"},
      {"builds as an object", check<jr::JavaRuntimeIndex>, R"({"linux":{"jre-legacy":{}}})",
       "invalid type: map, expected a sequence at line 1 column 23"},
      {"repeated platform keeps the second", check<jr::JavaRuntimeIndex>,
       R"({"linux":{"a":[]},"linux":{"b":[)" BUILD "]}}", R"({"linux":{"b":[)" BUILD "]}}"},
      {"build without manifest and version", check<jr::Gamecore>, R"({"availability":{"group":1,"progress":1}})",
       "missing field `manifest` at line 1 column 41"},
      {"build without availability", check<jr::Gamecore>, "{}", "missing field `availability` at line 1 column 2"},
      {"group above u32", check<jr::Availability>, R"({"group":4294967296,"progress":0})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
      {"progress above u16", check<jr::Availability>, R"({"group":0,"progress":65536})",
       "invalid value: integer `65536`, expected u16 at line 1 column 27"},
      {"negative progress", check<jr::Availability>, R"({"group":0,"progress":-1})",
       "invalid value: integer `-1`, expected u16 at line 1 column 24"},
      {"largest group and progress", check<jr::Availability>, R"({"group":4294967295,"progress":65535})",
       R"({"group":4294967295,"progress":65535})"},
      {"file manifest without files", check<jr::JavaFileManifest>, "{}", "missing field `files` at line 1 column 2"},
      {"empty file manifest", check<jr::JavaFileManifest>, R"({"files":{}})", R"({"files":{}})"},
      {"file manifest array form", check<jr::JavaFileManifest>, "[{}]", R"({"files":{}})"},
      {"file manifest empty array", check<jr::JavaFileManifest>, "[]",
       "invalid length 0, expected struct JavaFileManifest with 1 element at line 1 column 2"},
      {"entry with type only", check<jr::File>, R"({"type":"directory"})", R"({"type":"directory"})"},
      {"entry with nulls", check<jr::File>, R"({"type":"file","downloads":null,"executable":null,"target":null})",
       R"({"type":"file"})"},
      {"entry array of three", check<jr::File>, R"(["file",null,null])",
       "invalid length 3, expected struct File with 4 elements at line 1 column 18"},
      {"downloads without raw", check<jr::Downloads>, R"({"lzma":)" FILEMAP "}", "missing field `raw` at line 1 column 40"},
      {"downloads with raw only", check<jr::Downloads>, R"({"raw":)" FILEMAP "}",
       R"({"raw":{"sha1":"s","size":1,"url":"u"}})"},
      {"same path twice keeps the second", check<jr::JavaFileManifest>,
       R"({"files":{"bin/java":{"type":"file"},"bin/java":{"type":"link","target":"x"}}})",
       R"({"files":{"bin/java":{"type":"link","target":"x"}}})"},
      {"trailing text", check<jr::JavaFileManifest>, R"({"files":{}}x)", "trailing characters at line 1 column 13"},
  });
}

// The host list holds two builds, the second in array form. find_runtime returns the first, whose
// manifest url is "u" and whose version is "21.0.7".
TEST(JavaRuntimeDocuments, FindRuntimeTakesTheFirstBuildForTheHost) {
  auto index = jr::parse_java_runtime_index(
      R"({"linux":{"java-runtime-delta":[)" BUILD R"(,{"availability":[2,2],"manifest":["x",2,"second"],"version":["b","r"]}]},)"
      R"("windows-x64":{"java-runtime-delta":[]}})");
  ASSERT_TRUE(index) << index.error().display();
  const jr::Gamecore* build = jr::find_runtime(*index, ostrel::linux_platform(), "java-runtime-delta");
  ASSERT_NE(build, nullptr);
  EXPECT_EQ(build->manifest.url, "u");
  EXPECT_EQ(build->version.name, "21.0.7");
  // Lookups the listing cannot satisfy return nullptr instead of failing: a component the host
  // lacks, the other platform whose list holds no build, and an empty component name.
  EXPECT_EQ(jr::find_runtime(*index, ostrel::linux_platform(), "jre-legacy"), nullptr);
  EXPECT_EQ(jr::find_runtime(*index, ostrel::windows_platform(), "java-runtime-delta"), nullptr);
  EXPECT_EQ(jr::find_runtime(*index, ostrel::windows_platform(), ""), nullptr);
}

}  // namespace
