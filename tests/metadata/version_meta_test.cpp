// The version profile as a whole: required and optional members, array form, the writer's key
// order, and the stored form reading back equal.
#include <gtest/gtest.h>

#include "mirvane/metadata/version_meta.h"
#include "record_check.h"

namespace {

using metadata_test::check;
using metadata_test::run_cases;
namespace vj = mirvane::metadata::version_json;

// REF and DL are small nested values. REF is 41 characters and DL is 85, and the column numbers in
// the error cases below depend on those lengths.
#define REF R"({"id":"17","sha1":"s","size":1,"url":"u"})"
#define DL R"({"client":{"sha1":"c","size":2,"url":"cu"},"server":{"sha1":"s","size":3,"url":"su"}})"
// DL_OUT is DL as the writer emits it: each download gains "path":null, so a download path that
// was absent on input is still written, as null.
#define DL_OUT \
  R"({"client":{"sha1":"c","size":2,"url":"cu","path":null},"server":{"sha1":"s","size":3,"url":"su","path":null}})"
#define TAIL R"("libraries":[],"mainClass":"M","releaseTime":"r","time":"t","type":"release")"
// REQUIRED holds the members every case treats as mandatory. It is comma-joined and unbraced so
// cases can add members before or after it; REQUIRED_OUT is the same text with DL_OUT in place of
// DL.
#define REQUIRED R"("assetIndex":)" REF R"(,"assets":"17","downloads":)" DL R"(,"id":"1.21.1",)" TAIL
#define REQUIRED_OUT R"("assetIndex":)" REF R"(,"assets":"17","downloads":)" DL_OUT R"(,"id":"1.21.1",)" TAIL
// Positions follow declaration order: 0 arguments, 1 assetIndex, 2 assets, 3 complianceLevel, 4
// downloads, 5 id, and so on up to 15 processors. The seventeenth slot, supplied by each case, is
// data.
#define ARRAY_16 \
  R"(null,)" REF R"(,"17",null,)" DL R"(,"1.21.1",null,[],null,"M",null,null,"r","t","release",null)"

// Absent optional members are left out of the written form, and null counts as absent; data alone
// is written, as null. Unknown keys of any shape are skipped, but known keys match exactly, so
// MainClass does not stand in for mainClass.
TEST(VersionProfile, ReadAndWrite) {
  // A missing-member error names the first absent member in declaration order and points at the
  // closing brace. In "lacking only type" the text before the brace is 236 characters (14 + 41 +
  // 27 + 85 + 10 + 15 + 16 + 18 + 10), so the brace is column 237; dropping the 10-character id
  // member leaves 228. A duplicate is caught at its key: column 41 is the second complianceLevel's
  // closing quote, before its value is read.
  run_cases({
      {"empty object names assetIndex", check<vj::VersionMeta>, "{}", "missing field `assetIndex` at line 1 column 2"},
      {"lacking only type", check<vj::VersionMeta>,
       R"({"assetIndex":)" REF R"(,"assets":"17","downloads":)" DL R"(,"id":"1","libraries":[],"mainClass":"M","releaseTime":"r","time":"t"})",
       "missing field `type` at line 1 column 237"},
      {"lacking id and type names id", check<vj::VersionMeta>,
       R"({"assetIndex":)" REF R"(,"assets":"17","downloads":)" DL R"(,"libraries":[],"mainClass":"M","releaseTime":"r","time":"t"})",
       "missing field `id` at line 1 column 228"},
      {"required members only: data written as null", check<vj::VersionMeta>, "{" REQUIRED "}",
       "{" REQUIRED_OUT R"(,"data":null})"},
      {"null optional members are left out", check<vj::VersionMeta>,
       R"({"complianceLevel":null,"arguments":null,"javaVersion":null,"logging":null,"processors":null,"data":null,)" REQUIRED "}",
       "{" REQUIRED_OUT R"(,"data":null})"},
      {"repeated optional key after null", check<vj::VersionMeta>, R"({"complianceLevel":null,"complianceLevel":1})",
       "duplicate field `complianceLevel` at line 1 column 41"},
      {"unknown keys skipped", check<vj::VersionMeta>,
       R"({"inheritsFrom":"1.21","_comment_":[{"a":[1,2,{"b":null}]}],)" REQUIRED "}",
       "{" REQUIRED_OUT R"(,"data":null})"},
      {"mainClass spelled with a capital", check<vj::VersionMeta>,
       R"({"assetIndex":)" REF R"(,"assets":"17","downloads":)" DL R"(,"id":"1","libraries":[],"MainClass":"M","releaseTime":"r","time":"t","type":"x"})",
       "missing field `mainClass` at line 1 column 248"},
      {"repeated required key", check<vj::VersionMeta>, R"({"type":"x",)" REQUIRED "}",
       "duplicate field `type` at line 1 column 259"},
      {"array of 17", check<vj::VersionMeta>, "[" ARRAY_16 ",null]", "{" REQUIRED_OUT R"(,"data":null})"},
      {"array of 16", check<vj::VersionMeta>, "[" ARRAY_16 "]",
       "invalid length 16, expected struct VersionMeta with 17 elements at line 1 column 203"},
      {"array of 18", check<vj::VersionMeta>, "[" ARRAY_16 ",null,null]", "trailing characters at line 1 column 209"},
      {"empty array", check<vj::VersionMeta>, "[]",
       "invalid length 0, expected struct VersionMeta with 17 elements at line 1 column 2"},
      {"a text", check<vj::VersionMeta>, R"("1.21.1")",
       "invalid type: string \"1.21.1\", expected struct VersionMeta at line 1 column 8"},
      {"null", check<vj::VersionMeta>, "null", "invalid type: null, expected struct VersionMeta at line 1 column 4"},
      {"launcher version with a fraction", check<vj::VersionMeta>, R"({"minimumLauncherVersion":1.5})",
       "invalid type: floating point `1.5`, expected i64 at line 1 column 29"},
      {"error inside a library passes up", check<vj::VersionMeta>, R"({"libraries":[{"name":"a"},{}]})",
       "missing field `name` at line 1 column 29"},
  });
}

TEST(VersionProfile, OptionalValuesKeptAsGiven) {
  // Values are stored without range checks: -4 and 0 survive, and empty processors and data are
  // written as [] and {} rather than dropped, so empty differs from absent. Inside data a repeated
  // key is not an error, as it is for the profile's own members; the later value replaces the
  // earlier one.
  run_cases({
      {"type outside the manifest's kinds, negative version, empty processors and data", check<vj::VersionMeta>,
       R"({"data":{},"processors":[],"minimumLauncherVersion":-4,"complianceLevel":0,)" REQUIRED "}",
       R"({"assetIndex":)" REF R"(,"assets":"17","complianceLevel":0,"downloads":)" DL_OUT
       R"(,"id":"1.21.1","libraries":[],"mainClass":"M","minimumLauncherVersion":-4,"releaseTime":"r","time":"t",)"
       R"("type":"release","processors":[],"data":{}})"},
      {"data repeating a key keeps the last", check<vj::VersionMeta>,
       R"({"data":{"SIDE":{"client":"a","server":""},"SIDE":{"client":"client","server":"server"}},)" REQUIRED "}",
       "{" REQUIRED_OUT R"(,"data":{"SIDE":{"client":"client","server":"server"}}})"},
  });
}

// Every member present: the writer's keys stand in declaration order, not alphabetical order.
TEST(VersionProfile, WritesAllSeventeenMembersInDeclarationOrder) {
  // Every member is set, so no member is left out of the written form. The test checks the exact
  // written text and then reads that text back both ways.
  vj::VersionMeta meta;
  meta.arguments = vj::Arguments{{vj::Element{"--demo"}}, {}};
  // The fourth value is written as totalSize, which REF leaves out.
  meta.asset_index = {"17", "s", 1, 9, "u"};
  meta.assets = "17";
  meta.compliance_level = 1;
  // A download with no path still writes "path":null; the server's path is written as text.
  meta.downloads.client = {"c", 2, "cu", std::nullopt};
  meta.downloads.server = {"s", 3, "su", "srv.jar"};
  meta.id = "1.21.1";
  meta.java_version = vj::JavaVersion{"java-runtime-delta", 21};
  // Of this library's unset members only downloads is written, as null; the others are omitted.
  // The flag is written under the key skip_args.
  meta.libraries.push_back(vj::Library{std::nullopt, "g:a:1", std::nullopt, std::nullopt, std::nullopt, true});
  // The file's unset fourth member is omitted from the written file object.
  meta.logging = vj::Logging{{"-Dx=${path}", {"f.xml", "h", 8, std::nullopt, "fu"}, "log4j2-xml"}};
  meta.main_class = "M";
  meta.minimum_launcher_version = 21;
  meta.minecraft_arguments = "--username ${auth_player_name}";
  meta.release_time = "r";
  meta.time = "t";
  meta.type = "release";
  // Unlike a library's, this processor's unset sides and outputs are written as null.
  meta.processors = std::vector<vj::Processor>{{{"cp"}, {"--a"}, std::nullopt, std::nullopt, "j", true}};
  // A single key keeps the written order of data's keys fixed, since an unordered_map gives no
  // order.
  meta.data = std::unordered_map<std::string, vj::Data>{{"SIDE", {"client", "server"}}};

  const std::string written = vj::serialize_version_meta(meta);
  EXPECT_EQ(written,
            R"({"arguments":{"game":["--demo"],"jvm":[]},"assetIndex":{"id":"17","sha1":"s","size":1,"totalSize":9,"url":"u"},)"
            R"("assets":"17","complianceLevel":1,"downloads":{"client":{"sha1":"c","size":2,"url":"cu","path":null},)"
            R"("server":{"sha1":"s","size":3,"url":"su","path":"srv.jar"}},"id":"1.21.1",)"
            R"("javaVersion":{"component":"java-runtime-delta","majorVersion":21},)"
            R"("libraries":[{"downloads":null,"name":"g:a:1","skip_args":true}],)"
            R"("logging":{"client":{"argument":"-Dx=${path}","file":{"id":"f.xml","sha1":"h","size":8,"url":"fu"},"type":"log4j2-xml"}},)"
            R"("mainClass":"M","minimumLauncherVersion":21,"minecraftArguments":"--username ${auth_player_name}",)"
            R"("releaseTime":"r","time":"t","type":"release",)"
            R"("processors":[{"classpath":["cp"],"args":["--a"],"sides":null,"outputs":null,"jar":"j","success":true}],)"
            R"("data":{"SIDE":{"client":"client","server":"server"}}})");
  // parse_version_meta_str reads text and parse_version_meta reads bytes. Both must turn the
  // written form back into a profile equal to meta, so each null written for an unset member has
  // to read back as unset.
  auto text = vj::parse_version_meta_str(written);
  auto bytes = vj::parse_version_meta(written);
  ASSERT_TRUE(text) << text.error().display();
  ASSERT_TRUE(bytes) << bytes.error().display();
  EXPECT_TRUE(*text == meta);
  EXPECT_TRUE(*bytes == meta);
}

TEST(VersionProfile, FieldKeysAreExact) {
  // Each key maps to its declaration position, the same as its array slot. An unknown profile key
  // maps to 17, one past the last, and library and processor keys likewise map to 6, whereas
  // features_field_key answers std::nullopt. Matching is exact in case and spelling.
  EXPECT_EQ(vj::version_meta_field_key("arguments"), 0u);
  EXPECT_EQ(vj::version_meta_field_key("minecraftArguments"), 11u);
  EXPECT_EQ(vj::version_meta_field_key("data"), 16u);
  EXPECT_EQ(vj::version_meta_field_key("Data"), 17u);
  EXPECT_EQ(vj::library_field_key("skip_args"), 5u);
  EXPECT_EQ(vj::library_field_key("skipArgs"), 6u);
  EXPECT_EQ(vj::processor_field_key("success"), 5u);
  EXPECT_EQ(vj::processor_field_key("Success"), 6u);
  EXPECT_EQ(vj::features_field_key("isDemoUser"), 0u);
  EXPECT_EQ(vj::features_field_key("isQuickPlayRealms"), 5u);
  EXPECT_EQ(vj::features_field_key("isdemouser"), std::nullopt);
  EXPECT_EQ(vj::features_field_key("is_demo_user"), std::nullopt);
}

// Byte input checks that the strings it reads are UTF-8; stored text is taken as it is.
TEST(VersionProfile, ByteReaderRefusesBrokenUtf8InReadStringsOnly) {
  // The bad byte sits in the value of inheritsFrom, an unknown key, so the byte reader skips it
  // unchecked. The same byte inside id, which is read as a string, fails with the UTF-8 error
  // before any missing member is reported.
  const std::string broken = std::string(R"({"inheritsFrom":")") + "\xff" + R"(",)" REQUIRED "}";
  EXPECT_TRUE(vj::parse_version_meta(broken)) << "a skipped value may hold any bytes";
  const std::string in_id = std::string(R"({"id":")") + "\xff" + R"("})";
  auto from_bytes = vj::parse_version_meta(in_id);
  ASSERT_FALSE(from_bytes);
  EXPECT_EQ(from_bytes.error().message, "invalid unicode code point");
}

}  // namespace
