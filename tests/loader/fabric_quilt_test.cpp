// The Fabric and Quilt merge: version texts as URL path segments, how a launch-profile library
// becomes a profile library, the fold of a launch profile into the vanilla profile (on documents
// at hand), and the whole merge of both loaders against their fake metadata services: the merged
// profile, the look-ups, every failure's text and which requests were made.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "mirvane/install/config.h"
#include "mirvane/install/emitter.h"
#include "mirvane/loader/fabric/fabric.h"
#include "mirvane/loader/fabric_like.h"
#include "mirvane/loader/quilt/quilt.h"
#include "mirvane/loader/select.h"
#include "tests/archive/zip_writer.h"
#include "tests/fakeworld/fabric_meta.h"
#include "tests/fakeworld/fixtures.h"

namespace {

namespace fs = std::filesystem;
namespace lj = mirvane::loader_json;
namespace vj = mirvane::metadata::version_json;
using namespace mirvane::loader;
using fakeworld::LoaderMeta;

// A parse failure is recorded together with the offending text, and a default T is returned so the
// test can go on.
template <class T>
T read(std::string_view json) {
  auto r = mirvane::json::parse_json_text<T>(json);
  EXPECT_TRUE(r) << r.error().display() << "\n" << json;
  return r ? *r : T{};
}

// A trimmed vanilla profile with both argument lists, a rule-bearing jvm entry and three
// libraries. The asm library is the one the launch profiles below replace.
constexpr const char* kVanilla = R"({
  "id":"1.21.1","type":"release","mainClass":"net.minecraft.client.main.Main","assets":"17",
  "releaseTime":"2024-08-08T12:24:45+00:00","time":"2024-08-08T12:24:45+00:00","complianceLevel":1,
  "minimumLauncherVersion":21,
  "assetIndex":{"id":"17","sha1":"a","size":1,"totalSize":2,"url":"https://meta/17.json"},
  "downloads":{"client":{"sha1":"c","size":1,"url":"https://c"},"server":{"sha1":"s","size":1,"url":"https://s"}},
  "javaVersion":{"component":"java-runtime-delta","majorVersion":21},
  "logging":{"client":{"argument":"-Dlog=${path}","file":{"id":"client.xml","sha1":"l","size":1,"url":"https://l"},
             "type":"log4j2-xml"}},
  "arguments":{"game":["--username","${auth_player_name}"],
               "jvm":[{"rules":[{"action":"allow","os":{"name":"osx"}}],"value":"-XstartOnFirstThread"},"-cp","${classpath}"]},
  "libraries":[
    {"name":"org.ow2.asm:asm:9.3","downloads":{"artifact":{"sha1":"1","size":1,"url":"https://l/asm.jar","path":"asm.jar"}}},
    {"name":"net.sf.jopt-simple:jopt-simple:5.0.4"},
    {"name":"com.mojang:logging:1.2.7","rules":[{"action":"allow"}]}]})";

vj::VersionMeta vanilla() { return read<vj::VersionMeta>(kVanilla); }

std::vector<std::string> names(const std::vector<vj::Library>& libraries) {
  std::vector<std::string> out;
  for (const auto& l : libraries) out.push_back(l.name);
  return out;
}

std::vector<std::string> texts(const std::vector<vj::Element>& elements) {
  std::vector<std::string> out;
  for (const auto& e : elements) out.push_back(e.as_text() ? *e.as_text() : mirvane::json::write_json(e));
  return out;
}

// a is taken by value, so callers get a new vector and their own lists stay untouched.
template <class T>
std::vector<T> concat(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------------------------------------
// Documents at hand.

TEST(FabricLikeMerge, VersionTextsAsPathSegments) {
  // Characters outside letters, digits and -._~ become percent-encoded UTF-8 bytes: "+" gives %2B
  // and a space %20. A segment made only of dots is encoded whole so it cannot act as "." or "..",
  // while "..a" stays as is. Empty stays empty.
  const std::pair<const char*, const char*> rows[] = {
      {"1.21.1", "1.21.1"},
      {"0.26.5-beta.1_x~y", "0.26.5-beta.1_x~y"},
      {"0.16.5+build.1", "0.16.5%2Bbuild.1"},
      {"3D Shareware v1.34", "3D%20Shareware%20v1.34"},
      {"a/b", "a%2Fb"},
      {"a?b#c%d", "a%3Fb%23c%25d"},
      {"..", "%2E%2E"},
      {".", "%2E"},
      {"...", "%2E%2E%2E"},
      {"..a", "..a"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
  };
  for (const auto& [text, segment] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(encode_path_segment(text), segment);
  }
  // versions/loader/<game>/<loader>/profile/json is appended to a base already ending in a slash.
  // Each version is one encoded segment, so "../.." becomes ..%2F.. and stays a single segment.
  EXPECT_EQ(launch_profile_url("https://meta.example/v2/", "1.21.1", "0.16.5"),
            "https://meta.example/v2/versions/loader/1.21.1/0.16.5/profile/json");
  EXPECT_EQ(launch_profile_url("http://127.0.0.1:1/v3/", "../..", "a/b"),
            "http://127.0.0.1:1/v3/versions/loader/..%2F../a%2Fb/profile/json");
  // Each default base carries its API version and a trailing slash, which launch_profile_url
  // relies on.
  EXPECT_EQ(fabric_meta_url(mirvane::Endpoints::defaults()), "https://meta.fabricmc.net/v2/");
  EXPECT_EQ(quilt_meta_url(mirvane::Endpoints::defaults()), "https://meta.quiltmc.org/v3/");
}

TEST(FabricLikeMerge, LaunchProfileLibrariesAsTheProfileStoresThem) {
  const fs::path libraries = "/root/libraries";
  struct Row {
    const char* what;
    const char* library;   // JSON of a launch-profile library
    std::string expected;  // the written profile library, or "nothing"
  };
  // The name splits at colons into group, artifact, version and an optional classifier with
  // @extension. The group's dots become folders, giving
  // group/artifact/version/artifact-version[-classifier].extension, with jar by default. That path
  // is kept and appended to url with a single slash. md5, sha256 and the library's own downloads
  // are dropped. No url, under three fields, an empty name, or a group or version that climbs out
  // or is absolute gives nothing.
  const Row rows[] = {
      {"name, url, sha1 and size", R"({"name":"a.b:c:1","url":"https://m","sha1":"s","size":5,"md5":"x","sha256":"y"})",
       R"({"downloads":{"artifact":{"sha1":"s","size":5,"url":"https://m/a/b/c/1/c-1.jar","path":"a/b/c/1/c-1.jar"}},)"
       R"("name":"a.b:c:1","skip_args":false})"},
      {"url ending in a slash", R"({"name":"a:c:1","url":"https://m/","sha1":"s","size":5})",
       R"({"downloads":{"artifact":{"sha1":"s","size":5,"url":"https://m/a/c/1/c-1.jar","path":"a/c/1/c-1.jar"}},)"
       R"("name":"a:c:1","skip_args":false})"},
      {"no sha1 and no size", R"({"name":"a:c:1:natives@zip","url":"https://m"})",
       R"({"downloads":{"artifact":{"sha1":"","size":0,"url":"https://m/a/c/1/c-1-natives.zip",)"
       R"("path":"a/c/1/c-1-natives.zip"}},"name":"a:c:1:natives@zip","skip_args":false})"},
      {"its own downloads play no part",
       R"({"name":"a:c:1","url":"https://m","downloads":{"artifact":{"sha1":"d","size":7,"url":"https://x/y.jar","path":"y.jar"}}})",
       R"({"downloads":{"artifact":{"sha1":"","size":0,"url":"https://m/a/c/1/c-1.jar","path":"a/c/1/c-1.jar"}},)"
       R"("name":"a:c:1","skip_args":false})"},
      {"no url", R"({"name":"a:c:1","sha1":"s","size":5})", "nothing"},
      {"no url but downloads", R"({"name":"a:c:1","downloads":{"artifact":{"sha1":"d","size":7,"url":"u","path":"p.jar"}}})",
       "nothing"},
      {"a name of two fields", R"({"name":"a:c","url":"https://m"})", "nothing"},
      {"an empty name", R"({"name":"","url":"https://m"})", "nothing"},
      {"a group of dots climbing out", R"({"name":"..:a:1","url":"https://m"})", "nothing"},
      {"a version climbing out", R"({"name":"n:a:../../../..","url":"https://m"})", "nothing"},
      {"an absolute group", R"({"name":"/etc:a:1","url":"https://m"})", "nothing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The libraries folder never shows up in the written artifact path, which stays relative.
    auto mapped = map_fabric_library(libraries, read<lj::Library>(row.library));
    // Comparing written JSON checks member order and defaults, such as skip_args false, as well as
    // values.
    EXPECT_EQ(mapped ? mirvane::json::write_json(*mapped) : "nothing", row.expected);
  }
}

TEST(FabricLikeMerge, TheFoldOnDocumentsAtHand) {
  const std::vector<std::string> vanilla_jvm = {R"({"rules":[{"action":"allow","os":{"name":"osx"}}],"value":"-XstartOnFirstThread"})",
                                                "-cp", "${classpath}"};
  const std::vector<std::string> vanilla_game = {"--username", "${auth_player_name}"};
  const std::vector<std::string> vanilla_libraries = {"org.ow2.asm:asm:9.3", "net.sf.jopt-simple:jopt-simple:5.0.4",
                                                      "com.mojang:logging:1.2.7"};
  struct Row {
    const char* what;
    // When false, the vanilla profile carries minecraftArguments instead of arguments.
    bool vanilla_arguments;      // false: the vanilla profile has minecraftArguments instead
    const char* arguments;       // the launch profile's "arguments"
    const char* libraries;       // the launch profile's "libraries"
    std::vector<std::string> expected_libraries;
    std::vector<std::string> expected_jvm;   // empty with expected_none
    std::vector<std::string> expected_game;
  };
  // A vanilla library is dropped when any launch-profile library shares its artifact field (the
  // second field of the name), whatever the group, version, url or field count: x:asm:9.7 removes
  // org.ow2.asm:asm:9.3 and n:jopt-simple removes net.sf.jopt-simple. Entries that map to nothing
  // still remove but are not appended, and duplicates are appended as often as listed. Loader
  // arguments follow the vanilla ones of the same kind.
  const Row rows[] = {
      {"both lists, jvm first into jvm, game into game", true,
       R"({"game":["--g",{"rules":[],"value":["a","b"]}],"jvm":["-Dj"]})", R"([{"name":"x:asm:9.7","url":"https://m"}])",
       {"net.sf.jopt-simple:jopt-simple:5.0.4", "com.mojang:logging:1.2.7", "x:asm:9.7"},
       concat(vanilla_jvm, {"-Dj"}), concat(vanilla_game, {"--g", R"({"rules":[],"value":["a","b"]})"})},
      {"only game", true, R"({"game":["--g"]})", "[]", vanilla_libraries, vanilla_jvm, concat(vanilla_game, {"--g"})},
      {"empty arguments", true, "{}", "[]", vanilla_libraries, vanilla_jvm, vanilla_game},
      {"a library without url still replaces", true, "{}",
       R"([{"name":"other.group:logging:2.0"},{"name":"a:b:1","url":"https://m"}])",
       {"org.ow2.asm:asm:9.3", "net.sf.jopt-simple:jopt-simple:5.0.4", "a:b:1"}, vanilla_jvm, vanilla_game},
      {"a name of two fields still replaces", true, "{}", R"([{"name":"n:jopt-simple","url":"https://m"}])",
       {"org.ow2.asm:asm:9.3", "com.mojang:logging:1.2.7"}, vanilla_jvm, vanilla_game},
      {"the same library twice is appended twice", true, "{}",
       R"([{"name":"a:b:1","url":"https://m"},{"name":"a:b:1","url":"https://m"}])",
       concat(vanilla_libraries, {"a:b:1", "a:b:1"}), vanilla_jvm, vanilla_game},
      {"no vanilla arguments: the loader's are dropped", false, R"({"game":["--g"],"jvm":["-Dj"]})",
       R"([{"name":"x:asm:9.7","url":"https://m"}])",
       {"net.sf.jopt-simple:jopt-simple:5.0.4", "com.mojang:logging:1.2.7", "x:asm:9.7"}, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    vj::VersionMeta before = vanilla();
    // Imitates an older vanilla profile that uses one minecraftArguments string. The loader's
    // arguments are then dropped rather than added.
    if (!row.vanilla_arguments) {
      before.arguments.reset();
      before.minecraft_arguments = "--username ${auth_player_name}";
    }
    // The launch profile's id, inheritsFrom, times and type all differ from vanilla, so any of
    // them leaking into the merge breaks the equality below.
    const std::string profile_json = std::string(R"({"id":"fabric-loader-x","inheritsFrom":"1.20","releaseTime":"lr",)") +
                                     R"("time":"lt","type":"snapshot","mainClass":"loader.Main","arguments":)" +
                                     row.arguments + R"(,"libraries":)" + row.libraries + "}";
    // The fold works only on documents in memory, so no service is involved here.
    vj::VersionMeta merged = fold_launch_profile(before, read<lj::CustomMeta>(profile_json), "/root/libraries");

    EXPECT_EQ(names(merged.libraries), row.expected_libraries);
    if (row.vanilla_arguments) {
      ASSERT_TRUE(merged.arguments);
      EXPECT_EQ(texts(merged.arguments->jvm), row.expected_jvm);
      EXPECT_EQ(texts(merged.arguments->game), row.expected_game);
    } else {
      EXPECT_FALSE(merged.arguments);
      EXPECT_EQ(merged.minecraft_arguments, before.minecraft_arguments);
    }
    EXPECT_EQ(merged.main_class, "loader.Main");
    // Nothing else changes: id, type, times and the rest stay the vanilla profile's.
    merged.libraries = before.libraries;
    merged.arguments = before.arguments;
    merged.main_class = before.main_class;
    EXPECT_EQ(merged, before);
  }
}

// ---------------------------------------------------------------------------------------------
// The whole merge against the fake services, for both loaders.

class MetadataMerge : public ::testing::TestWithParam<LoaderMeta::Flavor> {
 protected:
  // Only the flavor under test points at the fake service. The other flavor's endpoint is a
  // loopback address nothing is expected to answer, so asking the wrong service fails the merge.
  MetadataMerge() : meta_(GetParam()) {
    config_.root_dir = tmp_.path() / "meta";
    config_.version = "1.21.1";
    config_.endpoints.fabric_meta = fabric() ? meta_.base_url() : "http://127.0.0.1:9";
    config_.endpoints.quilt_meta = fabric() ? "http://127.0.0.1:9" : meta_.base_url();
  }

  bool fabric() const { return GetParam() == LoaderMeta::Flavor::Fabric; }
  std::string loader_name() const { return fabric() ? "fabric" : "quilt"; }

  // Selects the loader by its lower-case name and passes the vanilla profile by value. The
  // version() check confirms the selected loader keeps the exact version text.
  mirvane::install::MergeResult merge(std::string_view loader_version, vj::VersionMeta meta,
                    mirvane::install::GameEventEmitter* emitter = nullptr) {
    auto loader = select_mod_loader(loader_name(), loader_version);
    EXPECT_TRUE(loader);
    EXPECT_EQ((*loader)->version(), loader_version);
    return (*loader)->merge(config_, std::move(meta), emitter);
  }

  // Requests of the loader list, the game list and the usual launch profile.
  std::vector<std::size_t> counts() {
    return {meta_.server().requests(meta_.loader_list_path()), meta_.server().requests(meta_.game_list_path()),
            meta_.server().requests(meta_.default_profile_path())};
  }

  archive_test::TempDir tmp_;
  LoaderMeta meta_;
  mirvane::install::Config config_;
};

INSTANTIATE_TEST_SUITE_P(Loaders, MetadataMerge,
                         ::testing::Values(LoaderMeta::Flavor::Fabric, LoaderMeta::Flavor::Quilt),
                         [](const auto& info) { return info.param == LoaderMeta::Flavor::Fabric ? "Fabric" : "Quilt"; });

TEST_P(MetadataMerge, TheMergedProfile) {
  const vj::VersionMeta before = vanilla();
  auto merged = merge(meta_.loader_version(), before);
  ASSERT_TRUE(merged) << merged.error().display();

  // Three requests, one after another, in this order.
  EXPECT_EQ(meta_.document_requests(),
            (std::vector<std::string>{meta_.loader_list_path(), meta_.game_list_path(), meta_.default_profile_path()}));

  // The vanilla libraries but asm 9.3 (replaced), then the loader's kept ones as Maven downloads.
  std::vector<std::string> expected = {"net.sf.jopt-simple:jopt-simple:5.0.4", "com.mojang:logging:1.2.7"};
  // kept indexes the loader's libraries from 2 on, after jopt-simple and logging, the two vanilla
  // survivors at 0 and 1.
  std::size_t kept = 0;
  for (const auto& lib : meta_.libraries())
    if (lib.kept) expected.push_back(lib.name);
  EXPECT_EQ(names(merged->libraries), expected);
  for (const auto& lib : meta_.libraries()) {
    if (!lib.kept) continue;
    SCOPED_TRACE(lib.name);
    const vj::Library& got = merged->libraries.at(2 + kept++);
    vj::Library want;
    want.name = lib.name;
    // The expected artifact has sha1 and size only when the service lists a checksum, the url and
    // path as the fake computes them, and no classifiers.
    want.downloads = vj::LibraryDownloads{
        vj::File{lib.has_checksum ? fakeworld::sha1_hex(lib.bytes) : "",
                 lib.has_checksum ? static_cast<std::int64_t>(lib.bytes.size()) : 0, lib.url, lib.path},
        std::nullopt};
    EXPECT_EQ(mirvane::json::write_json(got), mirvane::json::write_json(want));
  }
  // The first kept library's url must show /maven/ right after the base URL with no doubled slash,
  // so a url ending in '/' is joined without an extra one.
  const std::string& slash_url = merged->libraries.at(2).downloads->artifact->url;
  EXPECT_EQ(slash_url.find("/maven/"), meta_.base_url().size());
  EXPECT_EQ(slash_url.find("//", meta_.base_url().size()), std::string::npos) << "a url ending in '/' gets no second slash";

  ASSERT_TRUE(merged->arguments);
  EXPECT_EQ(texts(merged->arguments->jvm), concat(texts(before.arguments->jvm), meta_.jvm_arguments()));
  EXPECT_EQ(texts(merged->arguments->game), concat(texts(before.arguments->game), meta_.game_arguments()));
  EXPECT_EQ(merged->main_class, meta_.main_class());

  // Everything else is the vanilla profile's (id, type, times, downloads, no processors or data).
  vj::VersionMeta rest = *merged;
  rest.libraries = before.libraries;
  rest.arguments = before.arguments;
  rest.main_class = before.main_class;
  EXPECT_EQ(rest, before);
  EXPECT_FALSE(merged->processors);
  EXPECT_FALSE(merged->data);
}

TEST_P(MetadataMerge, LookUpsAndFailures) {
  const std::string v = meta_.loader_version();
  const std::string unknown_loader = "Unknown " + meta_.display_name() + " Loader version";
  const std::string unknown_game = "Unknown " + meta_.display_name() + " version";
  const std::string decode = "error decoding response body";
  const std::string stable = fabric() ? R"(,"stable":true)" : "";
  // Builds one loader-list entry. With v equal to L it gives
  // {"separator":".","build":1,"maven":"m:l:L","version":"L"}, and the Fabric flavor's entries
  // also carry stable:true.
  auto entry = [&](const std::string& version, const std::string& separator = ".") {
    return R"({"separator":")" + separator + R"(","build":1,"maven":"m:l:)" + version + R"(","version":")" + version +
           R"(")" + stable + "}";
  };
  // counts holds the expected requests for the loader list, the game list and the launch profile.
  // Both lists are fetched before either look-up, the profile only after both succeed, and a
  // failed list stops any later request.
  struct Row {
    const char* what;
    std::function<void(LoaderMeta&)> setup;
    std::string loader_version;
    std::string vanilla_id;
    std::string expected;  // "" for success, else the error's display text
    std::vector<std::size_t> counts;
  };
  const std::vector<Row> rows = {
      {"the first of two equal entries; stable false is used too",
       [&](LoaderMeta& m) {
         // Two entries for one loader version and two for the game are allowed: the first match
         // wins, and stable false does not exclude a game version.
         m.set_document(m.loader_list_path(), "[" + entry(v) + "," + entry(v, "+build.") + "]");
         m.set_document(m.game_list_path(), R"([{"version":"1.21.1","stable":false},{"version":"1.21.1","stable":true}])");
       },
       v, "1.21.1", "", {1, 1, 1}},
      {"a loader version with a surrounding blank", nullptr, " " + v, "1.21.1", unknown_loader, {1, 1, 0}},
      {"a loader version differing in case",
       [&](LoaderMeta& m) { m.set_document(m.loader_list_path(), "[" + entry(v + "-RC") + "]"); }, v + "-rc", "1.21.1",
       unknown_loader, {1, 1, 0}},
      {"neither version listed: the loader is reported", nullptr, "9.9.9", "9.9", unknown_loader, {1, 1, 0}},
      {"an empty loader list", [](LoaderMeta& m) { m.set_document(m.loader_list_path(), " [ ] \n"); }, v, "1.21.1",
       unknown_loader, {1, 1, 0}},
      {"the profile's id is not listed", nullptr, v, "1.21", unknown_game, {1, 1, 0}},
      {"an id with a trailing blank", nullptr, v, "1.21.1 ", unknown_game, {1, 1, 0}},
      {"a loader entry lacking a member",
       [&](LoaderMeta& m) {
         std::string bad = entry(v);
         // Cuts a required member from the first entry only. For the Fabric flavor that is
         // ,"stable":true, 14 characters with its comma; otherwise it is "build":1, with 10
         // characters. The valid second entry does not save the list, which fails to decode as a
         // whole.
         bad.erase(bad.find(fabric() ? R"(,"stable":true)" : R"("build":1,)"), fabric() ? 14 : 10);
         m.set_document(m.loader_list_path(), "[" + bad + "," + entry(v) + "]");
       },
       v, "1.21.1", decode, {1, 0, 0}},
      {"a separator that is neither", [&](LoaderMeta& m) { m.set_document(m.loader_list_path(), "[" + entry(v, "+") + "]"); },
       v, "1.21.1", decode, {1, 0, 0}},
      {"a game entry without stable",
       [](LoaderMeta& m) { m.set_document(m.game_list_path(), R"([{"version":"1.21.1"}])"); }, v, "1.21.1", decode,
       {1, 1, 0}},
      {"the loader list answered 500 with a page",
       [](LoaderMeta& m) { m.server().set_fault(m.loader_list_path(), fakeworld::Fault::error_status(500)); }, v,
       "1.21.1", decode, {1, 0, 0}},
      {"the game list answered 503 with a page",
       [](LoaderMeta& m) { m.server().set_fault(m.game_list_path(), fakeworld::Fault::error_status(503)); }, v, "1.21.1",
       decode, {1, 1, 0}},
      {"the profile answered 404 with a page",
       [](LoaderMeta& m) { m.server().set_fault(m.default_profile_path(), fakeworld::Fault::error_status(404)); }, v,
       "1.21.1", decode, {1, 1, 1}},
      {"the game list cut off after ten bytes",
       [](LoaderMeta& m) { m.server().set_fault(m.game_list_path(), fakeworld::Fault::drop_after(10)); }, v, "1.21.1",
       decode, {1, 1, 0}},
      {"a profile without mainClass",
       [](LoaderMeta& m) {
         std::string p = m.profile_json();
         // "mainClass" with its quotes is 11 characters. Lower-casing one letter keeps the JSON
         // valid but leaves out the required member.
         p.replace(p.find("\"mainClass\""), 11, "\"mainclass\"");
         m.set_document(m.default_profile_path(), p);
       },
       v, "1.21.1", decode, {1, 1, 1}},
      {"a profile argument that is no entry",
       [](LoaderMeta& m) {
         std::string p = m.profile_json();
         // Inserts a bare number as the first game argument. A number is neither a string nor a
         // rule object, and the test expects decoding to fail.
         p.insert(p.find('[', p.find("\"game\"")) + 1, "1, ");
         m.set_document(m.default_profile_path(), p);
       },
       v, "1.21.1", decode, {1, 1, 1}},
      {"a profile with trailing characters",
       [](LoaderMeta& m) { m.set_document(m.default_profile_path(), m.profile_json() + " x"); }, v, "1.21.1", decode,
       {1, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh fake per row starts with clean documents and counters, and the flavor's endpoint is
    // pointed at it.
    LoaderMeta fresh(GetParam());
    (fabric() ? config_.endpoints.fabric_meta : config_.endpoints.quilt_meta) = fresh.base_url();
    if (row.setup) row.setup(fresh);
    vj::VersionMeta before = vanilla();
    // The vanilla profile's id, not config_.version, is what the game list is searched for, so
    // trailing blanks or shorter ids count as unknown.
    before.id = row.vanilla_id;
    auto loader = select_mod_loader(loader_name(), row.loader_version);
    ASSERT_TRUE(loader);
    auto merged = (*loader)->merge(config_, before, nullptr);
    if (row.expected.empty()) {
      ASSERT_TRUE(merged) << merged.error().display();
      EXPECT_EQ(merged->main_class, fresh.main_class());
    } else {
      ASSERT_FALSE(merged);
      EXPECT_EQ(merged.error().display(), row.expected);
      // Decode and status failures carry kind Http, and versions missing from a list carry
      // UnknownVersion.
      EXPECT_EQ(merged.error().kind(), row.expected == decode ? mirvane::ErrorKind::Http : mirvane::ErrorKind::UnknownVersion);
    }
    EXPECT_EQ((std::vector<std::size_t>{fresh.server().requests(fresh.loader_list_path()),
                                        fresh.server().requests(fresh.game_list_path()),
                                        fresh.server().requests(fresh.default_profile_path())}),
              row.counts);
  }
}

TEST_P(MetadataMerge, OnlyTheProfilesIdCountsNotTheConfiguredVersion) {
  // config_.version names a game no list holds, yet the merge succeeds because only the profile's
  // id is looked up.
  config_.version = "9.9";
  ASSERT_TRUE(merge(meta_.loader_version(), vanilla()));
  EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 1, 1}));
}

TEST_P(MetadataMerge, AServiceThatCannotBeReached) {
  std::string base;
  {
    // The server is destroyed at the end of this block, leaving a base URL nothing answers. The
    // error must quote the loader-list URL with the flavor's API prefix.
    fakeworld::FakeServer gone;
    base = gone.base_url();
  }
  (fabric() ? config_.endpoints.fabric_meta : config_.endpoints.quilt_meta) = base;
  auto merged = merge(meta_.loader_version(), vanilla());
  ASSERT_FALSE(merged);
  EXPECT_EQ(merged.error().kind(), mirvane::ErrorKind::Http);
  EXPECT_EQ(merged.error().display(),
            "error sending request for url (" + base + (fabric() ? "/v2/" : "/v3/") + "versions/loader)");
}

TEST_P(MetadataMerge, VersionTextsGoOutAsPathSegments) {
  // A game version with blanks, a loader version with "+", and a pair that would climb the path.
  const struct {
    std::string game;
    std::string loader;
    std::string target;  // the profile request as sent
  } rows[] = {
      {"1.21.1 Pre-Release 1", "0.16.5+build.1",
       meta_.api() + "versions/loader/1.21.1%20Pre-Release%201/0.16.5%2Bbuild.1/profile/json"},
      {"..", "../x", meta_.api() + "versions/loader/%2E%2E/..%2Fx/profile/json"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.game);
    LoaderMeta fresh(GetParam());
    (fabric() ? config_.endpoints.fabric_meta : config_.endpoints.quilt_meta) = fresh.base_url();
    const std::string stable = fabric() ? R"(,"stable":true)" : "";
    fresh.set_document(fresh.loader_list_path(), R"([{"separator":".","build":1,"maven":"m","version":")" +
                                                     row.loader + "\"" + stable + "}]");
    fresh.set_document(fresh.game_list_path(), R"([{"version":")" + row.game + R"(","stable":true}])");
    // Documents are set for these exact versions so both look-ups succeed and the profile request
    // is reached.
    fresh.set_document(fresh.profile_path(row.game, row.loader), fresh.profile_json());
    vj::VersionMeta before = vanilla();
    before.id = row.game;
    auto loader = select_mod_loader(loader_name(), row.loader);
    auto merged = (*loader)->merge(config_, before, nullptr);
    ASSERT_TRUE(merged) << merged.error().display();
    auto requests = fresh.document_requests();
    ASSERT_EQ(requests.size(), 3u);
    // The third request is the profile, compared in encoded form as sent.
    EXPECT_EQ(requests[2], row.target);
  }
}

TEST_P(MetadataMerge, AnEmitterHearsNothing) {
  // Listeners on all three event kinds must hear nothing, and a merge with an emitter must give
  // the same profile as one without. The two merges also mean two requests of each document.
  auto emitter = mirvane::install::GameEventEmitter::create();
  std::atomic<int> heard{0};
  for (auto kind : {mirvane::install::EmitterEvent::MultipleDownloadProgress,
                    mirvane::install::EmitterEvent::SingleDownloadProgress, mirvane::install::EmitterEvent::Console})
    emitter->listen(kind, [&](std::string_view) { ++heard; });
  auto with = merge(meta_.loader_version(), vanilla(), emitter.get());
  auto without = merge(meta_.loader_version(), vanilla(), nullptr);
  ASSERT_TRUE(with);
  ASSERT_TRUE(without);
  EXPECT_EQ(*with, *without);
  EXPECT_EQ(heard.load(), 0);
  EXPECT_EQ(counts(), (std::vector<std::size_t>{2, 2, 2})) << "nothing is cached between merges";
}

}  // namespace
