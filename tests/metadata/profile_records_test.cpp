// The records inside a version profile: files and downloads, libraries, launch arguments,
// processors and data. Each row reads its input from bytes and from text, and a row that reads
// is also written and read back (see record_check.h).
#include <gtest/gtest.h>

#include "mirvane/metadata/version_meta.h"
#include "record_check.h"

namespace {

using metadata_test::check;
using metadata_test::run_cases;
namespace vj = mirvane::metadata::version_json;

// A File with only its required members, sha1, size and url.
#define FILE_JSON R"({"sha1":"s","size":1,"url":"u"})"
// The written form of FILE_JSON: a File always writes path, as null when it was absent or null.
#define FILE_OUT R"({"sha1":"s","size":1,"url":"u","path":null})"

TEST(ProfileRecords, FilesAndDownloads) {
  // Classifiers drop null entries and keys they do not know, and keys are case-sensitive. They
  // write linux before windows and their array form needs four positions. LibraryDownloads reads
  // [null,null] as empty and counts a repeated artifact as a duplicate even when the first was
  // null. Downloads requires client and server, reports client first when both are missing, and
  // writes client, client_mappings, server, server_mappings. An error inside client comes up with
  // its own position.
  run_cases({
      {"path absent is written as null", check<vj::File>, FILE_JSON, FILE_OUT},
      {"path null", check<vj::File>, R"({"sha1":"s","size":1,"url":"u","path":null})", FILE_OUT},
      {"path kept, keys reordered", check<vj::File>, R"({"path":"a/b.jar","url":"u","size":-5,"sha1":""})",
       R"({"sha1":"","size":-5,"url":"u","path":"a/b.jar"})"},
      {"texts keep escapes and non-ASCII through storing", check<vj::File>,
       R"({"sha1":"\u00e9","size":1,"url":"a\"b\\c\n\u0001\/d"})",
       R"({"sha1":"é","size":1,"url":"a\"b\\c\n\u0001/d","path":null})"},
      {"first missing is sha1", check<vj::File>, R"({"url":"u"})", "missing field `sha1` at line 1 column 11"},
      {"missing url", check<vj::File>, R"({"sha1":"","size":0})", "missing field `url` at line 1 column 20"},
      {"size with a fraction", check<vj::File>, R"({"sha1":"","size":1.5,"url":"u"})",
       "invalid type: floating point `1.5`, expected i64 at line 1 column 21"},
      {"size with an exponent", check<vj::File>, R"({"sha1":"","size":1e3,"url":"u"})",
       "invalid type: floating point `1000.0`, expected i64 at line 1 column 21"},
      {"size above i64", check<vj::File>, R"({"sha1":"","size":9223372036854775808,"url":"u"})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 37"},
      {"sha1 null", check<vj::File>, R"({"sha1":null,"size":1,"url":"u"})",
       "invalid type: null, expected a string at line 1 column 12"},
      {"array form needs four", check<vj::File>, R"(["s",1,"u"])",
       "invalid length 3, expected struct File with 4 elements at line 1 column 11"},
      {"classifier null is absent", check<vj::Classifiers>, R"({"natives-windows":null})", "{}"},
      {"classifier keys are case-sensitive", check<vj::Classifiers>, R"({"Natives-Windows":)" FILE_JSON "}", "{}"},
      {"classifiers in order", check<vj::Classifiers>,
       R"({"natives-windows":)" FILE_JSON R"(,"natives-linux":)" FILE_JSON "}",
       R"({"natives-linux":)" FILE_OUT R"(,"natives-windows":)" FILE_OUT "}"},
      {"classifiers array too short", check<vj::Classifiers>, R"([null,null,null])",
       "invalid length 3, expected struct Classifiers with 4 elements at line 1 column 16"},
      {"downloads: two nulls", check<vj::LibraryDownloads>, R"([null,null])", "{}"},
      {"downloads: one element", check<vj::LibraryDownloads>, R"([null])",
       "invalid length 1, expected struct LibraryDownloads with 2 elements at line 1 column 6"},
      {"downloads: artifact repeated after null", check<vj::LibraryDownloads>,
       R"({"artifact":null,"artifact":)" FILE_JSON "}", "duplicate field `artifact` at line 1 column 27"},
      {"client and server only", check<vj::Downloads>, R"({"server":)" FILE_JSON R"(,"client":)" FILE_JSON "}",
       R"({"client":)" FILE_OUT R"(,"server":)" FILE_OUT "}"},
      {"null mapping disappears", check<vj::Downloads>,
       R"({"client":)" FILE_JSON R"(,"client_mappings":null,"server":)" FILE_JSON "}",
       R"({"client":)" FILE_OUT R"(,"server":)" FILE_OUT "}"},
      {"mappings kept in order", check<vj::Downloads>,
       R"({"server_mappings":)" FILE_JSON R"(,"server":)" FILE_JSON R"(,"client_mappings":)" FILE_JSON
       R"(,"client":)" FILE_JSON "}",
       R"({"client":)" FILE_OUT R"(,"client_mappings":)" FILE_OUT R"(,"server":)" FILE_OUT
       R"(,"server_mappings":)" FILE_OUT "}"},
      {"missing server", check<vj::Downloads>, R"({"client":)" FILE_JSON "}",
       "missing field `server` at line 1 column 42"},
      {"missing both names client", check<vj::Downloads>, R"({})", "missing field `client` at line 1 column 2"},
      {"error inside client passes up", check<vj::Downloads>, R"({"client":{"sha1":"s","size":1}})",
       "missing field `url` at line 1 column 31"},
  });
}

// Reference rows: totalSize is optional. A null totalSize is left out, and a present one is
// written between size and url. A totalSize repeated after a null is still a duplicate. Keys are
// case-sensitive, so "Id" leaves id missing. The array form needs five positions, and null is
// accepted in the totalSize slot.
TEST(ProfileRecords, AssetIndexReferenceJavaVersionAndLogging) {
// REF_JSON is a reference with its four required members, used both as an expected asset index and
// as a logging file.
#define REF_JSON R"({"id":"17","sha1":"s","size":1,"url":"u"})"
  // JavaVersion fills in "jre-legacy" when component is absent but refuses a null one. An empty
  // array fails with length 1, because the defaulted component counts as read before majorVersion
  // is found missing. Logging requires client, whose members argument, file and type are all
  // required and are written in that order. A file without a url fails inside it. The
  // LoggingClient array needs three positions. Placeholders such as ${path} stay as plain text.
  run_cases({
      {"totalSize null is left out", check<vj::AssetIndex>,
       R"({"id":"17","sha1":"s","size":1,"totalSize":null,"url":"u"})", REF_JSON},
      {"totalSize between size and url", check<vj::AssetIndex>,
       R"({"url":"u","totalSize":5,"size":-1,"sha1":"s","id":"17"})",
       R"({"id":"17","sha1":"s","size":-1,"totalSize":5,"url":"u"})"},
      {"totalSize repeated after null", check<vj::AssetIndex>, R"({"totalSize":null,"totalSize":1})",
       "duplicate field `totalSize` at line 1 column 29"},
      {"id key in capitals", check<vj::AssetIndex>, R"({"Id":"17","sha1":"s","size":1,"url":"u"})",
       "missing field `id` at line 1 column 41"},
      {"empty array", check<vj::AssetIndex>, "[]",
       "invalid length 0, expected struct AssetIndex with 5 elements at line 1 column 2"},
      {"array with null totalSize", check<vj::AssetIndex>, R"(["17","s",1,null,"u"])", REF_JSON},
      {"component defaults", check<vj::JavaVersion>, R"({"majorVersion":21})",
       R"({"component":"jre-legacy","majorVersion":21})"},
      {"component null is refused", check<vj::JavaVersion>, R"({"component":null,"majorVersion":21})",
       "invalid type: null, expected a string at line 1 column 17"},
      {"missing majorVersion", check<vj::JavaVersion>, R"({"component":"java-runtime-delta"})",
       "missing field `majorVersion` at line 1 column 34"},
      {"empty array takes the default, then needs majorVersion", check<vj::JavaVersion>, "[]",
       "invalid length 1, expected struct JavaVersion with 2 elements at line 1 column 2"},
      {"array form", check<vj::JavaVersion>, R"(["java-runtime-delta",21])",
       R"({"component":"java-runtime-delta","majorVersion":21})"},
      {"logging as a text", check<vj::Logging>, R"("x")",
       "invalid type: string \"x\", expected struct Logging at line 1 column 3"},
      {"logging client empty", check<vj::Logging>, R"({"client":{}})",
       "missing field `argument` at line 1 column 12"},
      {"logging file lacking url", check<vj::Logging>,
       R"({"client":{"argument":"a","file":{"id":"f","sha1":"s","size":1},"type":"t"}})",
       "missing field `url` at line 1 column 63"},
      {"logging round trip", check<vj::Logging>,
       R"({"client":{"type":"log4j2-xml","file":)" REF_JSON R"(,"argument":"-Dlog=${path}"}})",
       R"({"client":{"argument":"-Dlog=${path}","file":)" REF_JSON R"(,"type":"log4j2-xml"}})"},
      {"logging client array too short", check<vj::LoggingClient>, R"(["a",)" REF_JSON "]",
       "invalid length 2, expected struct LoggingClient with 3 elements at line 1 column 47"},
  });
#undef REF_JSON
}

// Library rows: name is the only required member. downloads is always written, as null when
// absent, and skip_args is always written, as false by default, while a null skip_args is refused.
// rules, extract and natives are written only when present, so null drops them but an empty {} or
// [] is kept.
TEST(ProfileRecords, Libraries) {
  // The array form has six positions, and five suffice, since skip_args then takes its default.
  // Four fails, reporting the six expected, and seven fails with trailing characters. A rule with
  // an unknown action fails the library with an error naming allow and disallow, unlike inside an
  // argument entry.
  run_cases({
      {"name only", check<vj::Library>, R"({"name":"a"})", R"({"downloads":null,"name":"a","skip_args":false})"},
      {"empty downloads and rules stay", check<vj::Library>,
       R"({"skip_args":true,"rules":[],"name":"a","downloads":{}})",
       R"({"downloads":{},"name":"a","rules":[],"skip_args":true})"},
      {"nulls are dropped", check<vj::Library>,
       R"({"downloads":null,"rules":null,"extract":null,"natives":null,"name":"a"})",
       R"({"downloads":null,"name":"a","skip_args":false})"},
      {"natives and extract", check<vj::Library>,
       R"({"natives":{"windows":"natives-windows"},"extract":{"exclude":["META-INF/"]},"name":"a"})",
       R"({"downloads":null,"name":"a","extract":{"exclude":["META-INF/"]},)"
       R"("natives":{"windows":"natives-windows"},"skip_args":false})"},
      {"name key in capitals", check<vj::Library>, R"({"Name":"a","downloads":{},"rules":[],"skip_args":false})",
       "missing field `name` at line 1 column 56"},
      {"skip_args null", check<vj::Library>, R"({"name":"a","skip_args":null})",
       "invalid type: null, expected a boolean at line 1 column 28"},
      {"array of five", check<vj::Library>, R"([null,"a",null,null,null])",
       R"({"downloads":null,"name":"a","skip_args":false})"},
      {"array of six", check<vj::Library>, R"([null,"a",null,null,null,true])",
       R"({"downloads":null,"name":"a","skip_args":true})"},
      {"array of four", check<vj::Library>, R"([null,"a",null,null])",
       "invalid length 4, expected struct Library with 6 elements at line 1 column 20"},
      {"array of seven", check<vj::Library>, R"([null,"a",null,null,null,true,1])",
       "trailing characters at line 1 column 31"},
      {"a number", check<vj::Library>, "5", "invalid type: integer `5`, expected struct Library at line 1 column 1"},
      {"a bad rule fails the library", check<vj::Library>, R"({"name":"a","rules":[{"action":"maybe"}]})",
       "unknown variant `maybe`, expected `allow` or `disallow` at line 1 column 38"},
  });
}

// Argument rows: game and jvm are both required and written game first, and game is reported first
// when both are missing. An entry is either text or a conditional holding rules and a value, and
// the value may be text or a list of texts, even an empty list. Extra keys in a conditional are
// dropped. A two-element array reads as [rules, value], but three elements do not match.
TEST(ProfileRecords, LaunchArguments) {
  // Anything else in an entry, including a bad action or a repeated rules key inside it, collapses
  // into the one untagged mismatch message. That message is reported where the reader stopped, so
  // for [5, "x"] it lies past the comma and blank rather than at the 5. A broken string or a
  // missing separator still gives the plain syntax error, not the mismatch. A lone vj::Value takes
  // text or a list of texts.
  run_cases({
      {"empty lists", check<vj::Arguments>, R"({"jvm":[],"game":[]})", R"({"game":[],"jvm":[]})"},
      {"plain entries untouched", check<vj::Arguments>,
       R"({"game":["--username","${auth_player_name}"],"jvm":["-cp","${classpath}"]})",
       R"({"game":["--username","${auth_player_name}"],"jvm":["-cp","${classpath}"]})"},
      {"missing jvm", check<vj::Arguments>, R"({"game":[]})", "missing field `jvm` at line 1 column 11"},
      {"missing both names game", check<vj::Arguments>, R"({"x":[]})", "missing field `game` at line 1 column 8"},
      {"repeated game", check<vj::Arguments>, R"({"game":[],"jvm":[],"game":[]})",
       "duplicate field `game` at line 1 column 26"},
      {"array too short", check<vj::Arguments>, R"([[]])",
       "invalid length 1, expected struct Arguments with 2 elements at line 1 column 4"},
      {"conditional entry, text value", check<vj::Arguments>,
       R"({"game":[],"jvm":[{"value":"-Xss1M","rules":[]}]})",
       R"({"game":[],"jvm":[{"rules":[],"value":"-Xss1M"}]})"},
      {"conditional entry, list value, extra key dropped", check<vj::Arguments>,
       R"({"game":[],"jvm":[{"rules":[{"action":"allow","os":{"name":"osx"}}],"value":["a","b"],"x":1}]})",
       R"({"game":[],"jvm":[{"rules":[{"action":"allow","os":{"name":"osx"}}],"value":["a","b"]}]})"},
      {"conditional entry, empty list value", check<vj::Arguments>,
       R"({"game":[{"rules":[],"value":[]}],"jvm":[]})", R"({"game":[{"rules":[],"value":[]}],"jvm":[]})"},
      {"two-element array entry", check<vj::Arguments>, R"({"game":[[[],"x"]],"jvm":[]})",
       R"({"game":[{"rules":[],"value":"x"}],"jvm":[]})"},
      {"three-element array entry", check<vj::Arguments>, R"({"game":[[[],"x",1]],"jvm":[]})",
       "data did not match any variant of untagged enum Element at line 1 column 20"},
      {"number as an entry", check<vj::Arguments>, R"({"game":[5],"jvm":[]})",
       "data did not match any variant of untagged enum Element at line 1 column 11"},
      {"position after the comma and blanks", check<vj::Arguments>, R"({"game":[5, "x"],"jvm":[]})",
       "data did not match any variant of untagged enum Element at line 1 column 12"},
      {"true as an entry", check<vj::Arguments>, R"({"game":[],"jvm":[true]})",
       "data did not match any variant of untagged enum Element at line 1 column 23"},
      {"null as an entry", check<vj::Arguments>, R"({"game":[],"jvm":[null]})",
       "data did not match any variant of untagged enum Element at line 1 column 23"},
      {"number value", check<vj::Arguments>, R"({"game":[],"jvm":[{"rules":[],"value":5}]})",
       "data did not match any variant of untagged enum Element at line 1 column 41"},
      {"list value holding a number", check<vj::Arguments>,
       R"({"game":[],"jvm":[{"rules":[],"value":["a",5]}]})",
       "data did not match any variant of untagged enum Element at line 1 column 47"},
      {"entry without value", check<vj::Arguments>, R"({"game":[],"jvm":[{"rules":[]}]})",
       "data did not match any variant of untagged enum Element at line 1 column 31"},
      {"entry without rules", check<vj::Arguments>, R"({"game":[],"jvm":[{"value":"a"}]})",
       "data did not match any variant of untagged enum Element at line 1 column 32"},
      {"rule with an unknown action", check<vj::Arguments>,
       R"({"game":[],"jvm":[{"rules":[{"action":"maybe"}],"value":"a"}]})",
       "data did not match any variant of untagged enum Element at line 1 column 61"},
      {"entry repeating rules", check<vj::Arguments>,
       R"({"game":[],"jvm":[{"rules":[],"value":"a","rules":[]}]})",
       "data did not match any variant of untagged enum Element at line 1 column 54"},
      {"entry breaking off", check<vj::Arguments>, R"({"game":[{"rules":[],"value":"a)",
       "EOF while parsing a string at line 1 column 31"},
      {"entry with a syntax fault", check<vj::Arguments>, R"({"game":[{"rules":[] "value":"a"}],"jvm":[]})",
       "expected `,` or `}` at line 1 column 22"},
      {"value alone: text", check<vj::Value>, R"("x")", R"("x")"},
      {"value alone: list", check<vj::Value>, R"(["x","y"])", R"(["x","y"])"},
  });
}

// Processor rows: classpath, args and jar are required. sides and outputs are written as null when
// absent, and success is written as false by default, while a null success is refused. The written
// order is classpath, args, sides, outputs, jar, success. A sides repeated after null is a
// duplicate. The array form has six positions and accepts five, with success defaulted.
TEST(ProfileRecords, ProcessorsAndData) {
  // A key repeated inside outputs keeps the later value. Keys are case-sensitive: "Classpath"
  // leaves classpath missing, and "Sides" is skipped as unknown, so sides stays null. Data
  // requires client and server, skips extra keys, writes client before server and needs two
  // positions in array form.
  run_cases({
      {"required members only", check<vj::Processor>, R"({"jar":"j","args":[],"classpath":[]})",
       R"({"classpath":[],"args":[],"sides":null,"outputs":null,"jar":"j","success":false})"},
      {"every member", check<vj::Processor>,
       R"({"classpath":["a:b:1"],"args":["--x","{MAPPINGS}","[c:d:2]"],"sides":["client"],)"
       R"("outputs":{"{OUT}":"{HASH}"},"jar":"j:k:3","success":true})",
       R"({"classpath":["a:b:1"],"args":["--x","{MAPPINGS}","[c:d:2]"],"sides":["client"],)"
       R"("outputs":{"{OUT}":"{HASH}"},"jar":"j:k:3","success":true})"},
      {"success null", check<vj::Processor>, R"({"classpath":[],"args":[],"jar":"j","success":null})",
       "invalid type: null, expected a boolean at line 1 column 50"},
      {"sides repeated after null", check<vj::Processor>, R"({"sides":null,"classpath":[],"sides":[]})",
       "duplicate field `sides` at line 1 column 36"},
      {"array of five", check<vj::Processor>, R"([[],[],null,null,"j"])",
       R"({"classpath":[],"args":[],"sides":null,"outputs":null,"jar":"j","success":false})"},
      {"array of four", check<vj::Processor>, R"([[],[],null,null])",
       "invalid length 4, expected struct Processor with 6 elements at line 1 column 17"},
      {"outputs repeating a key keeps the second", check<vj::Processor>,
       R"({"classpath":[],"args":[],"jar":"j","outputs":{"k":"1","k":"2"}})",
       R"({"classpath":[],"args":[],"sides":null,"outputs":{"k":"2"},"jar":"j","success":false})"},
      {"classpath key in capitals", check<vj::Processor>, R"({"Classpath":[],"args":[],"jar":"j"})",
       "missing field `classpath` at line 1 column 36"},
      {"sides key in capitals", check<vj::Processor>, R"({"classpath":[],"args":[],"jar":"j","Sides":["server"]})",
       R"({"classpath":[],"args":[],"sides":null,"outputs":null,"jar":"j","success":false})"},
      {"classpath null", check<vj::Processor>, R"({"classpath":null,"args":[],"jar":"j"})",
       "invalid type: null, expected a sequence at line 1 column 17"},
      {"a text", check<vj::Processor>, R"("p")", "invalid type: string \"p\", expected struct Processor at line 1 column 3"},
      {"data", check<vj::Data>, R"({"server":"s","x":[1],"client":"c"})", R"({"client":"c","server":"s"})"},
      {"data without server", check<vj::Data>, R"({"client":"c"})", "missing field `server` at line 1 column 14"},
      {"data repeated client", check<vj::Data>, R"({"client":"c","client":"c"})",
       "duplicate field `client` at line 1 column 22"},
      {"data array too short", check<vj::Data>, R"(["c"])",
       "invalid length 1, expected struct Data with 2 elements at line 1 column 5"},
      {"data as a number", check<vj::Data>, "1", "invalid type: integer `1`, expected struct Data at line 1 column 1"},
  });
}

// runs_on_client is true when sides is unset or when its list holds "client" among other names.
// "Client" differs in case, so that list does not count.
TEST(ProfileRecords, ProcessorSides) {
  vj::Processor p;
  EXPECT_TRUE(p.runs_on_client());
  p.sides = std::vector<std::string>{"server"};
  EXPECT_FALSE(p.runs_on_client());
  p.sides = std::vector<std::string>{"server", "client"};
  EXPECT_TRUE(p.runs_on_client());
  p.sides = std::vector<std::string>{"Client"};
  EXPECT_FALSE(p.runs_on_client());
}

}  // namespace
