// The Forge and NeoForge merge on documents at hand: which vanilla libraries the loader replaces,
// how loader libraries become profile libraries, the processor variables, the merged profile
// (libraries and their order, arguments, main class, data, processors), the installer's data
// files; and the merge of the real NeoForge 21.1.255 documents into the real 1.21.1 profile.
#include <gtest/gtest.h>

#include <algorithm>

#include "mirvane/loader/installer_merge.h"
#include "mirvane/loader/loader_json.h"
#include "tests/archive/zip_writer.h"
#include "tests/metadata/record_check.h"

namespace {

namespace fs = std::filesystem;
namespace lj = mirvane::loader_json;
namespace vj = mirvane::metadata::version_json;
using namespace mirvane::loader;

// Parses one loader library from JSON. A failure marks the test failed and yields an empty
// library, so the table goes on.
lj::Library loader_library(std::string_view json) {
  auto r = mirvane::json::parse_json_text<lj::Library>(json);
  EXPECT_TRUE(r) << r.error().display();
  return r ? *r : lj::Library{};
}

// A vanilla library with only a name, which is all the replacement check reads in these rows.
vj::Library game_library(std::string name) {
  vj::Library l;
  l.name = std::move(name);
  return l;
}

std::vector<lj::Library> loader_libraries(std::initializer_list<const char*> names) {
  std::vector<lj::Library> out;
  for (const char* n : names) {
    lj::Library l;
    l.name = n;
    out.push_back(std::move(l));
  }
  return out;
}

// Flattens libraries to their names and marks those with skip_args as " (skip)". One comparison
// then checks order, membership and the flag together.
std::vector<std::string> names(const std::vector<vj::Library>& libraries) {
  std::vector<std::string> out;
  for (const auto& l : libraries) out.push_back(l.name + (l.skip_args ? " (skip)" : ""));
  return out;
}

// Reads a fixture file below the folder that OSTREL_UPSTREAM_FIXTURES names at build time.
std::string upstream(const std::string& relative) {
  return metadata_test::read_file(std::string(OSTREL_UPSTREAM_FIXTURES) + "/" + relative);
}

TEST(InstallerMerge, WhichVanillaLibrariesTheLoaderReplaces) {
  struct Row {
    const char* game;
    std::vector<lj::Library> loader;
    bool stays;
  };
  // Per these rows, a vanilla library is replaced when any loader library has the same second
  // colon-separated field, whatever the group, version or classifier. The lwjgl row is replaced
  // although the groups differ, and asm stays against asm-commons. A name without a colon counts
  // as having an empty field, so "nocolon" and "other" match each other, and so do the empty
  // middles of "a::1" and "c::2".
  const Row rows[] = {
      {"org.ow2.asm:asm:9.6", loader_libraries({"org.ow2.asm:asm:9.7"}), false},
      {"org.lwjgl:lwjgl:3.3.3:natives-windows", loader_libraries({"some.other.group:lwjgl:1.0"}), false},
      {"org.ow2.asm:asm:9.6", loader_libraries({"org.ow2.asm:asm-commons:9.6"}), true},
      {"org.ow2.asm:asm:9.6", loader_libraries({}), true},
      {"nocolon", loader_libraries({"other"}), false},
      {"nocolon", loader_libraries({"a:b:1"}), true},
      {"a:b:1", loader_libraries({"nocolon", "x:b"}), false},
      {"a::1", loader_libraries({"c::2"}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.game);
    EXPECT_EQ(is_not_replaced_by_loader(row.loader, game_library(row.game)), row.stays);
  }
}

TEST(InstallerMerge, LoaderLibrariesAsTheProfileStoresThem) {
  // The libraries folder that each artifact path must stay inside.
  const fs::path libraries = "/root/libraries";
  struct Row {
    const char* what;
    const char* library;  // JSON of a loader library
    bool skip_args;
    std::string expected;  // the written profile library, or "nothing"
  };
  const Row rows[] = {
      {"url and name", R"({"name":"a.b:c:1","url":"https://m","sha1":"s","size":5,"md5":"x"})", false,
       R"({"downloads":{"artifact":{"sha1":"s","size":5,"url":"https://m/a/b/c/1/c-1.jar","path":"a/b/c/1/c-1.jar"}},)"
       R"("name":"a.b:c:1","skip_args":false})"},
      {"url ending in a slash", R"({"name":"a:c:1@zip","url":"https://m/"})", true,
       R"({"downloads":{"artifact":{"sha1":"","size":0,"url":"https://m//a/c/1/c-1.zip","path":"a/c/1/c-1.zip"}},)"
       R"("name":"a:c:1@zip","skip_args":true})"},
      {"url ignores the downloads place", 
       R"({"name":"a:c:1","url":"https://m","downloads":{"artifact":{"sha1":"d","size":7,"url":"https://x/y.jar","path":"y.jar"}}})",
       false,
       R"({"downloads":{"artifact":{"sha1":"d","size":7,"url":"https://m/a/c/1/c-1.jar","path":"a/c/1/c-1.jar"}},)"
       R"("name":"a:c:1","skip_args":false})"},
      {"url and a name of two fields", R"({"name":"a:c","url":"https://m"})", false, "nothing"},
      {"downloads artifact: its sha1 and size", 
       R"({"name":"n:a:1","downloads":{"artifact":{"sha1":"d","size":7,"url":"https://x/a-1.jar","path":"n/a/1/a-1.jar"}}})",
       true,
       R"({"downloads":{"artifact":{"sha1":"d","size":7,"url":"https://x/a-1.jar","path":"n/a/1/a-1.jar"}},)"
       R"("name":"n:a:1","skip_args":true})"},
      {"the library's own sha1 and size come first",
       R"({"name":"n:a:1","sha1":"own","size":3,"downloads":{"artifact":{"sha1":"d","size":7,"url":"","path":"p.jar"}}})",
       false,
       R"({"downloads":{"artifact":{"sha1":"own","size":3,"url":"","path":"p.jar"}},"name":"n:a:1","skip_args":false})"},
      {"artifact without a path", R"({"name":"n:a:1","downloads":{"artifact":{"sha1":"d","size":7,"url":"u"}}})", false,
       "nothing"},
      {"neither url nor downloads", R"({"name":"n:a:1"})", false, "nothing"},
      {"downloads without artifact", R"({"name":"n:a:1","downloads":{}})", false, "nothing"},
      {"artifact path leaving the folder", 
       R"({"name":"n:a:1","downloads":{"artifact":{"sha1":"d","size":7,"url":"u","path":"../../evil.jar"}}})",
       false, "nothing"},
      {"absolute artifact path",
       R"({"name":"n:a:1","downloads":{"artifact":{"sha1":"d","size":7,"url":"u","path":"/etc/evil.jar"}}})", false,
       "nothing"},
      {"version text climbing out", R"({"name":"n:a:../../../..","url":"https://m"})", false, "nothing"},
      {"group of dots", R"({"name":"..:a:1","url":"https://m"})", false, "nothing"},
  };
  // Every row gets a fresh seen set, which gains the row's name whether the library is mapped or
  // dropped.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unordered_set<std::string> seen;
    auto mapped = map_installer_library(seen, libraries, row.skip_args, loader_library(row.library));
    EXPECT_EQ(mapped ? mirvane::json::write_json(*mapped) : "nothing", row.expected);
    EXPECT_EQ(seen.size(), 1u) << "the name is recorded whatever the outcome";
  }

  // A name seen before gives nothing, also when the first one was dropped.
  std::unordered_set<std::string> seen;
  // The first n:a:1 has no place and is dropped, yet it is recorded, so the second n:a:1 gives
  // nothing although it has a url. The new name n:b:1 still maps.
  EXPECT_FALSE(map_installer_library(seen, libraries, false, loader_library(R"({"name":"n:a:1"})")));
  EXPECT_FALSE(map_installer_library(seen, libraries, true, loader_library(R"({"name":"n:a:1","url":"https://m"})")));
  EXPECT_TRUE(map_installer_library(seen, libraries, true, loader_library(R"({"name":"n:b:1","url":"https://m"})")));
}

// A small vanilla profile, version.json and installer profile for the merge tables.
constexpr const char* kVanilla = R"({
  "id":"1.21.1","type":"release","mainClass":"net.minecraft.client.main.Main","assets":"17",
  "releaseTime":"r","time":"t",
  "assetIndex":{"id":"17","sha1":"a","size":1,"totalSize":2,"url":"https://meta/17.json"},
  "downloads":{"client":{"sha1":"c","size":1,"url":"https://c"},"server":{"sha1":"s","size":1,"url":"https://s"}},
  "javaVersion":{"component":"java-runtime-delta","majorVersion":21},
  "arguments":{"game":["--username","${auth_player_name}"],"jvm":["-cp","${classpath}"]},
  "libraries":[
    {"name":"com.mojang:logging:1.2.7","downloads":{"artifact":{"sha1":"1","size":1,"url":"https://l/1","path":"com/mojang/logging/1.2.7/logging-1.2.7.jar"}}},
    {"name":"org.ow2.asm:asm:9.6","downloads":{"artifact":{"sha1":"2","size":1,"url":"https://l/2","path":"org/ow2/asm/asm/9.6/asm-9.6.jar"}}},
    {"name":"org.lwjgl:lwjgl:3.3.3:natives-linux","rules":[{"action":"allow","os":{"name":"linux"}}],"downloads":{"artifact":{"sha1":"3","size":1,"url":"https://l/3","path":"org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar"}}},
    {"name":"net.sf.jopt-simple:jopt-simple:5.0.4","downloads":{"artifact":{"sha1":"4","size":1,"url":"https://l/4","path":"net/sf/jopt-simple/jopt-simple/5.0.4/jopt-simple-5.0.4.jar"}}}
  ],
  "processors":[{"classpath":[],"args":[],"jar":"old:processor:1"}],
  "data":{"OLD":{"client":"x","server":"y"}}
})";

// In this version document, asm 9.7 and jopt-simple share their artifact names with vanilla
// entries and so replace them. dropped:no-place:1 has neither url nor downloads, so it is left
// out, yet its name is still recorded.
constexpr const char* kVersionJson = R"({
  "id":"neoforge-21.1.215","inheritsFrom":"1.21.1","releaseTime":"r","time":"t","type":"release",
  "mainClass":"cpw.mods.bootstraplauncher.BootstrapLauncher",
  "arguments":{"game":["--fml.neoForgeVersion","21.1.215"],"jvm":["-DlibraryDirectory=${library_directory}",{"rules":[{"action":"allow","os":{"name":"osx"}}],"value":"-XstartOnFirstThread"}]},
  "libraries":[
    {"name":"org.ow2.asm:asm:9.7","url":"https://maven.example","sha1":"a97"},
    {"name":"net.neoforged:neoforge:21.1.215:universal","downloads":{"artifact":{"sha1":"u","size":9,"url":"https://maven.example/u.jar","path":"net/neoforged/neoforge/21.1.215/neoforge-21.1.215-universal.jar"}}},
    {"name":"dropped:no-place:1"},
    {"name":"net.sf.jopt-simple:jopt-simple:5.0.4","url":"https://maven.example"}
  ]
})";

// Of this installer's libraries, asm 9.7 and dropped:no-place:1 were already seen in the version
// document and are skipped. The dropped one stays missing even though it has a url here. Only
// p:client and p:lib are appended.
constexpr const char* kInstallerJson = R"({
  "data":{"MAPPINGS":{"client":"[net.neoforged:neoform:1:mappings@txt]","server":"s"},"SIDE":{"client":"installer-side","server":"server"}},
  "processors":[{"sides":["server"],"jar":"p:server:1","classpath":[],"args":[]},{"jar":"p:client:1","classpath":["p:lib:1"],"args":["{SIDE}"],"success":true}],
  "libraries":[
    {"name":"org.ow2.asm:asm:9.7","url":"https://other.example"},
    {"name":"dropped:no-place:1","url":"https://maven.example"},
    {"name":"p:client:1","url":"https://maven.example","sha1":"pc","size":4},
    {"name":"p:lib:1","downloads":{"artifact":{"sha1":"pl","size":5,"url":"https://maven.example/pl.jar","path":"p/lib/1/lib-1.jar"}}}
  ]
})";

struct Documents {
  vj::VersionMeta vanilla;
  lj::CustomMeta version;
  lj::Installer installer;
};

// Parses the three small documents afresh on every call, so each table row changes its own copy.
Documents small_documents() {
  auto vanilla = vj::parse_version_meta(kVanilla);
  auto version = lj::parse_custom_meta_str(kVersionJson);
  auto installer = lj::parse_installer_str(kInstallerJson);
  EXPECT_TRUE(vanilla) << vanilla.error().display();
  EXPECT_TRUE(version) << version.error().display();
  EXPECT_TRUE(installer) << installer.error().display();
  return {*vanilla, *version, *installer};
}

// Turns arguments into their texts, with "(conditional)" for an element without plain text, such
// as the osx flag guarded by a rule.
std::vector<std::string> texts(const std::vector<vj::Element>& elements) {
  std::vector<std::string> out;
  for (const auto& e : elements) out.push_back(e.as_text() ? *e.as_text() : "(conditional)");
  return out;
}

TEST(InstallerMerge, MergedProfile) {
  Documents d = small_documents();
  const fs::path root = "/games/meta";
  const vj::VersionMeta merged = merge_installer_documents(d.vanilla, d.installer, d.version, root, "1.21.1-21.1.215");

  // The order is: the vanilla libraries not replaced, in their order; then the version document's
  // libraries, except those that map to nothing; then the installer libraries not yet seen, each
  // with skip_args set.
  EXPECT_EQ(names(merged.libraries), (std::vector<std::string>{
                                         "com.mojang:logging:1.2.7",
                                         "org.lwjgl:lwjgl:3.3.3:natives-linux",
                                         "org.ow2.asm:asm:9.7",
                                         "net.neoforged:neoforge:21.1.215:universal",
                                         "net.sf.jopt-simple:jopt-simple:5.0.4",
                                         "p:client:1 (skip)",
                                         "p:lib:1 (skip)",
                                     }));
  // A library listed by both documents keeps the version.json form.
  EXPECT_EQ(merged.libraries[2].downloads->artifact->url, "https://maven.example/org/ow2/asm/asm/9.7/asm-9.7.jar");
  EXPECT_EQ(merged.libraries[2].downloads->artifact->sha1, "a97");
  // The vanilla rules stay on a kept library; loader libraries carry none.
  EXPECT_TRUE(merged.libraries[1].rules);
  EXPECT_FALSE(merged.libraries[3].rules);

  ASSERT_TRUE(merged.arguments);
  // Vanilla arguments come first, and the version document's follow, conditional elements
  // included.
  EXPECT_EQ(texts(merged.arguments->jvm), (std::vector<std::string>{"-cp", "${classpath}",
                                                                    "-DlibraryDirectory=${library_directory}",
                                                                    "(conditional)"}));
  EXPECT_EQ(texts(merged.arguments->game), (std::vector<std::string>{"--username", "${auth_player_name}",
                                                                     "--fml.neoForgeVersion", "21.1.215"}));
  EXPECT_EQ(merged.main_class, "cpw.mods.bootstraplauncher.BootstrapLauncher");

  ASSERT_TRUE(merged.data);
  // The vanilla OLD entry is gone. Four version and path variables are added with empty server
  // sides, MINECRAFT_JAR pointing at versions/<id>/<id>.jar under the root. The installer's SIDE
  // replaces the default value, and MAPPINGS passes through.
  const std::map<std::string, std::pair<std::string, std::string>> expected_data = {
      {"SIDE", {"installer-side", "server"}},
      {"MINECRAFT_VERSION", {"1.21.1", ""}},
      {"ROOT", {"/games/meta", ""}},
      {"LIBRARY_DIR", {"/games/meta/libraries", ""}},
      {"MINECRAFT_JAR", {"/games/meta/versions/1.21.1-21.1.215/1.21.1-21.1.215.jar", ""}},
      {"MAPPINGS", {"[net.neoforged:neoform:1:mappings@txt]", "s"}},
  };
  std::map<std::string, std::pair<std::string, std::string>> data;
  for (const auto& [k, v] : *merged.data) data[k] = {v.client, v.server};
  EXPECT_EQ(data, expected_data);

  ASSERT_TRUE(merged.processors);
  ASSERT_EQ(merged.processors->size(), 2u);
  // The installer's processors replace the vanilla one, and the server-only one is kept too.
  // Success reads false where the installer leaves it out.
  EXPECT_EQ(merged.processors->at(0).jar, "p:server:1");
  EXPECT_FALSE(merged.processors->at(0).success);
  EXPECT_TRUE(merged.processors->at(1).success);

  // Everything else is the vanilla profile's.
  EXPECT_EQ(merged.id, "1.21.1");
  EXPECT_EQ(merged.asset_index, d.vanilla.asset_index);
  EXPECT_EQ(merged.downloads, d.vanilla.downloads);
  EXPECT_EQ(merged.java_version, d.vanilla.java_version);
}

TEST(InstallerMerge, MergeVariants) {
  struct Row {
    const char* what;
    void (*change)(Documents&);
    void (*check)(const vj::VersionMeta&);
  };
  const Row rows[] = {
      {"vanilla without arguments receives none",
       [](Documents& d) { d.vanilla.arguments.reset(); d.vanilla.minecraft_arguments = "--username x"; },
       [](const vj::VersionMeta& m) {
         // With no vanilla arguments, the merged profile has none, although the version document
         // has some. The old single argument string passes through unchanged.
         EXPECT_FALSE(m.arguments);
         EXPECT_EQ(m.minecraft_arguments, "--username x");
       }},
      {"version.json without jvm entries",
       [](Documents& d) { d.version.arguments.jvm.reset(); },
       [](const vj::VersionMeta& m) {
         // Without jvm entries in the version document only the vanilla pair remains, while the
         // game list still gains two entries.
         EXPECT_EQ(texts(m.arguments->jvm), (std::vector<std::string>{"-cp", "${classpath}"}));
         EXPECT_EQ(m.arguments->game.size(), 4u);
       }},
      {"installer without data: the five variables",
       [](Documents& d) { d.installer.data.reset(); },
       [](const vj::VersionMeta& m) {
         ASSERT_TRUE(m.data);
         // Without installer data only the five built-in variables exist, and SIDE takes its
         // default value "client".
         EXPECT_EQ(m.data->size(), 5u);
         EXPECT_EQ(m.data->at("SIDE").client, "client");
       }},
      {"installer without processors: none",
       [](Documents& d) { d.installer.processors.reset(); },
       [](const vj::VersionMeta& m) { EXPECT_FALSE(m.processors); }},
      {"empty version.json library list keeps every vanilla library",
       [](Documents& d) { d.version.libraries.clear(); },
       [](const vj::VersionMeta& m) {
         // Replacement is judged against the version document alone: with its list empty, vanilla
         // asm 9.6 stays even though the installer lists asm 9.7. Every installer library,
         // dropped:no-place:1 included thanks to its url, is appended with skip_args.
         EXPECT_EQ(names(m.libraries), (std::vector<std::string>{
                                           "com.mojang:logging:1.2.7", "org.ow2.asm:asm:9.6",
                                           "org.lwjgl:lwjgl:3.3.3:natives-linux",
                                           "net.sf.jopt-simple:jopt-simple:5.0.4", "org.ow2.asm:asm:9.7 (skip)",
                                           "dropped:no-place:1 (skip)", "p:client:1 (skip)", "p:lib:1 (skip)"}));
       }},
      {"installer libraries never remove a vanilla one",
       [](Documents& d) {
         d.version.libraries.clear();
         d.installer.libraries = {loader_library(R"({"name":"com.mojang:logging:9.9","url":"https://m"})")};
       },
       [](const vj::VersionMeta& m) {
         // An installer library with the same artifact name as a vanilla one is appended at the
         // end, and the vanilla one keeps its place at the front.
         EXPECT_EQ(m.libraries.front().name, "com.mojang:logging:1.2.7");
         EXPECT_EQ(m.libraries.back().name, "com.mojang:logging:9.9");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Documents d = small_documents();
    row.change(d);
    row.check(merge_installer_documents(d.vanilla, d.installer, d.version, "/games/meta", "1.21.1-21.1.215"));
  }
}

TEST(InstallerMerge, RealNeoForgeDocumentsIntoTheRealProfile) {
  auto vanilla = vj::parse_version_meta(upstream("mojang/versions/1.21.1.json"));
  auto installer = lj::parse_installer_str(upstream("neoforge/installer_manifests/21.1.255.json"));
  auto version = lj::parse_custom_meta_str(upstream("neoforge/version_manifests/21.1.255.json"));
  ASSERT_TRUE(vanilla && installer && version);
  // The vanilla argument counts are taken before the merge, so the number of appended arguments
  // can be checked.
  const std::size_t vanilla_jvm = vanilla->arguments->jvm.size();
  const std::size_t vanilla_game = vanilla->arguments->game.size();

  const fs::path root = "/home/player/.local/share/OstrelLauncher/meta";
  const vj::VersionMeta merged = merge_installer_documents(*vanilla, *installer, *version, root, "1.21.1-21.1.255");

  // 97 vanilla libraries less the 11 the loader replaces, 47 of version.json, then the 23
  // installer libraries version.json does not list.
  EXPECT_EQ(merged.libraries.size(), 86u + 47u + 23u);
  const auto has = [&](std::string_view name) {
    return std::any_of(merged.libraries.begin(), merged.libraries.end(),
                       [&](const vj::Library& l) { return l.name == name; });
  };
  EXPECT_TRUE(has("net.sf.jopt-simple:jopt-simple:5.0.4"));  // listed again by version.json
  EXPECT_EQ(std::count_if(merged.libraries.begin(), merged.libraries.end(),
                          [](const vj::Library& l) { return l.name == "com.google.code.gson:gson:2.10.1"; }),
            1);  // the vanilla entry replaced by version.json's
  // Index 86 is where the version document's libraries begin, and none of them is skipped. Index
  // 86 + 47 starts the installer libraries that were not yet seen.
  EXPECT_EQ(merged.libraries[86].name, version->libraries.front().name);
  EXPECT_FALSE(merged.libraries[86].skip_args);
  EXPECT_EQ(merged.libraries[86 + 47].name, "net.neoforged:neoform:1.21.1-20240808.144430@zip");
  EXPECT_TRUE(merged.libraries.back().skip_args);
  // Every library from the loader side must end up with a complete artifact: a 40-character sha1,
  // a positive size, a relative path and an https url.
  for (std::size_t i = 86; i < merged.libraries.size(); ++i) {
    const auto& artifact = merged.libraries[i].downloads->artifact;
    SCOPED_TRACE(merged.libraries[i].name);
    ASSERT_TRUE(artifact && artifact->path);
    EXPECT_EQ(artifact->sha1.size(), 40u) << "verified like every other library";
    EXPECT_GT(artifact->size, 0);
    EXPECT_EQ(artifact->path->front() != '/', true);
    EXPECT_EQ(artifact->url.rfind("https://", 0), 0u) << artifact->url;
  }

  ASSERT_TRUE(merged.arguments);
  // The version document appends 15 jvm and 10 game arguments, and the first appended one of each
  // list is checked.
  ASSERT_EQ(merged.arguments->jvm.size(), vanilla_jvm + 15);
  ASSERT_EQ(merged.arguments->game.size(), vanilla_game + 10);
  EXPECT_EQ(*merged.arguments->jvm[vanilla_jvm].as_text(), "-Djava.net.preferIPv6Addresses=system");
  EXPECT_EQ(*merged.arguments->game[vanilla_game].as_text(), "--fml.neoForgeVersion");
  EXPECT_EQ(merged.main_class, "cpw.mods.bootstraplauncher.BootstrapLauncher");

  ASSERT_TRUE(merged.data);
  EXPECT_EQ(merged.data->size(), 15u);
  EXPECT_EQ(merged.data->at("MINECRAFT_VERSION").client, "1.21.1");
  EXPECT_EQ(merged.data->at("MINECRAFT_JAR").client, (root / "versions/1.21.1-21.1.255/1.21.1-21.1.255.jar").string());
  EXPECT_EQ(merged.data->at("PATCHED").client, "[net.neoforged:neoforge:21.1.255:client]");
  ASSERT_TRUE(merged.processors);
  EXPECT_EQ(merged.processors->size(), 10u);
  // All 10 processors are kept, and 6 of them run on the client.
  EXPECT_EQ(std::count_if(merged.processors->begin(), merged.processors->end(),
                          [](const vj::Processor& p) { return p.runs_on_client(); }),
            6);
  EXPECT_EQ(merged.id, "1.21.1");
  EXPECT_EQ(merged.asset_index, vanilla->asset_index);

  // The stored form reads back equal.
  auto back = vj::parse_version_meta_str(vj::serialize_version_meta(merged));
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_TRUE(*back == merged);
}

TEST(InstallerMerge, DataFilesFromTheInstaller) {
  archive_test::TempDir tmp;
  const fs::path jar = tmp.path() / "installer.jar";
  // Files under data/ with various dot patterns, and one file at the top level, to exercise the
  // naming of classifiers and extensions.
  archive_test::write_file(jar, archive_test::make_zip({{"data/client.lzma", "C"},
                                                        {"data/noext", "N"},
                                                        {"data/a.b.c", "ABC"},
                                                        {"data/.hidden", "H"},
                                                        {"data/end.", "E"},
                                                        {"top.bin", "T"}}));
  struct Row {
    const char* client;
    std::string expected_value;  // or the error text
    std::string file;            // below the libraries folder
    std::string content;
  };
  const std::string base = "com/pernath/mirvane/neoforge-installer-extracts/1.21.1/neoforge-installer-extracts-1.21.1-";
  // A value starting with "/" names a file in the jar, and it is copied as an artifact. The
  // classifier is the file name up to its first dot, and the extension is what follows its last
  // dot: "a.b.c" gives "a@c", and "noext" gives "noext@noext". ".hidden" gives an empty
  // classifier, and "end." an empty extension. Other values are left as they are. A missing file
  // fails with the archive's message.
  const Row rows[] = {
      {"/data/client.lzma", "[com.pernath.mirvane:neoforge-installer-extracts:1.21.1:client@lzma]", base + "client.lzma",
       "C"},
      {"/data/noext", "[com.pernath.mirvane:neoforge-installer-extracts:1.21.1:noext@noext]", base + "noext.noext", "N"},
      {"/data/a.b.c", "[com.pernath.mirvane:neoforge-installer-extracts:1.21.1:a@c]", base + "a.c", "ABC"},
      {"/data/.hidden", "[com.pernath.mirvane:neoforge-installer-extracts:1.21.1:@hidden]", base + ".hidden", "H"},
      {"/data/end.", "[com.pernath.mirvane:neoforge-installer-extracts:1.21.1:end@]", base + "end.", "E"},
      {"/top.bin", "[com.pernath.mirvane:neoforge-installer-extracts:1.21.1:top@bin]", base + "top.bin", "T"},
      {"[net.neoforged:neoform:1:mappings@txt]", "[net.neoforged:neoform:1:mappings@txt]", "", ""},
      {"'quoted'", "'quoted'", "", ""},
      {"", "", "", ""},
      {"/data/missing.lzma", "File 'data/missing.lzma' in the ZIP archive not found", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.client);
    // Each row gets its own libraries folder, named by the row's index, so no row sees another
    // row's files.
    const fs::path libraries = tmp.path() / ("libraries-" + std::to_string(&row - rows));
    lj::Installer installer;
    // Only the client value is a path in the jar. The server value "server" must come back
    // unchanged.
    installer.data = DataMap{{"X", vj::Data{row.client, "server"}}};
    auto r = extract_installer_data_files(neoforge_installer(), jar, libraries, "1.21.1", installer);
    if (!r) {
      EXPECT_EQ(r.error().display(), row.expected_value);
      continue;
    }
    EXPECT_EQ(installer.data->at("X").client, row.expected_value);
    EXPECT_EQ(installer.data->at("X").server, "server");
    if (!row.file.empty()) {
      EXPECT_EQ(archive_test::read_file(libraries / row.file), row.content);
    }
  }

  // Forge stores its data files under its own artifact; a game version that climbs out is refused.
  lj::Installer forge;
  forge.data = DataMap{{"B", vj::Data{"/data/client.lzma", ""}}};
  ASSERT_TRUE(extract_installer_data_files(forge_installer(), jar, tmp.path() / "forge", "1.20.1", forge));
  EXPECT_EQ(forge.data->at("B").client, "[com.pernath.mirvane:forge-installer-extracts:1.20.1:client@lzma]");
  EXPECT_TRUE(fs::exists(tmp.path() / "forge/com/pernath/mirvane/forge-installer-extracts/1.20.1/"
                                      "forge-installer-extracts-1.20.1-client.lzma"));
  lj::Installer climbing;
  climbing.data = DataMap{{"B", vj::Data{"/data/client.lzma", ""}}};
  // A game version made of ".." segments would put the artifact outside the libraries folder, so
  // extraction fails with an IO error.
  auto r = extract_installer_data_files(neoforge_installer(), jar, tmp.path() / "climb", "../../../../..", climbing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), mirvane::ErrorKind::IO);
  EXPECT_EQ(r.error().display().rfind("path escapes its folder: ", 0), 0u) << r.error().display();
}

}  // namespace
