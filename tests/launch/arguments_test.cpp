// The game's command line: variables, substitution, class path and argument lists.
#include "mirvane/launch/arguments.h"

#include <gtest/gtest.h>

#include <regex>

#include "mirvane/launch/game_process.h"

namespace mirvane::launch {
namespace {

namespace fs = std::filesystem;
using install::AuthMethod;
using install::Config;
using install::Memory;
using metadata::version_json::Class;
using metadata::version_json::Element;
using metadata::version_json::Library;
using metadata::version_json::VersionMeta;

// Offline account on a Linux host. The tests expect natives paths built from version, while class
// path and version variables use version_name.
Config base_config() {
  Config c;
  c.root_dir = "/r/meta";
  c.version = "1.21.1";
  c.version_name = "1.21.1-x";
  c.auth.value = AuthMethod::Offline{"Steve", std::string("0000-uuid")};
  c.host = ostrel::linux_platform();
  return c;
}

// Library whose only download is an artifact with the given path. The remaining File fields are
// left empty or zero.
Library artifact_library(std::string name, std::string path) {
  Library lib;
  lib.name = std::move(name);
  lib.downloads = metadata::version_json::LibraryDownloads{};
  lib.downloads->artifact = metadata::version_json::File{"", 0, "", std::move(path)};
  return lib;
}

// Allow rule for a single OS name, with the other Os field empty.
metadata::version_json::Rule os_rule(metadata::version_json::OsName name) {
  metadata::version_json::Rule r;
  r.action = metadata::version_json::RuleAction::Allow;
  r.os = metadata::version_json::Os{name, std::nullopt};
  return r;
}

// Each placeholder is replaced once, and inserted values are never rescanned. An unterminated
// "${b" stays as it is. In "$${b}}" the match starts at the second "$", giving "$B}".
TEST(Substitute, OnePassNeverRescansInsertedText) {
  LaunchVariables vars = {{"${a}", "${b}"}, {"${b}", "B"}, {"${clientid}", "ID"}};
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"${a}", "${b}"},            // the value is not searched again
      {"x${b}y${b}", "xByB"},      // every occurrence
      {"${unknown}", "${unknown}"},
      {"${b", "${b"},
      {"$${b}}", "$B}"},
      {"", ""},
      {"${clientid}${a}", "ID${b}"},
  };
  for (const auto& c : cases) EXPECT_EQ(substitute_launch_variables(vars, c.in), c.out) << c.in;
}

// Because values are not rescanned, a player name that looks like a placeholder reaches the
// command line unchanged.
TEST(Substitute, PlayerNamedLikeAPlaceholderStaysAsTyped) {
  Config c = base_config();
  c.auth.value = AuthMethod::Offline{"${clientid}", std::string("u")};
  VersionMeta meta;
  LaunchContext ctx{"id", "/g", "cp", "u"};
  auto vars = launch_variables(c, meta, ctx);
  EXPECT_EQ(substitute_launch_variables(vars, "--username ${auth_player_name}"), "--username ${clientid}");
}

// Offline identity: xuid and uuid both take the context's fourth field, not the config's uuid. The
// token is the literal "token" and the user type is "mojang". The natives directory uses version
// "1.21.1", while version_name keeps the suffix.
TEST(LaunchVariables, OfflineAndMicrosoftIdentities) {
  Config c = base_config();
  VersionMeta meta;
  meta.asset_index.id = "17";
  meta.type = "release";
  LaunchContext ctx{"1.21.1-x", "/g/", "CP", "off-uuid"};
  auto vars = launch_variables(c, meta, ctx);
  ASSERT_EQ(vars.size(), 19u);
  // A missing key yields "<missing>", so a lookup failure shows up as a readable mismatch.
  auto get = [&](const LaunchVariables& v, std::string_view key) {
    for (const auto& [k, val] : v)
      if (k == key) return val;
    return std::string("<missing>");
  };
  EXPECT_EQ(get(vars, "${auth_xuid}"), "off-uuid");
  EXPECT_EQ(get(vars, "${auth_uuid}"), "off-uuid");
  EXPECT_EQ(get(vars, "${auth_access_token}"), "token");
  EXPECT_EQ(get(vars, "${user_type}"), "mojang");
  EXPECT_EQ(get(vars, "${natives_directory}"), "/r/meta/natives/1.21.1");
  EXPECT_EQ(get(vars, "${game_assets}"), "/r/meta/assets/virtual/legacy");
  EXPECT_EQ(get(vars, "${assets_index_name}"), "17");
  EXPECT_EQ(get(vars, "${version_name}"), "1.21.1-x");
  EXPECT_EQ(get(vars, "${classpath_separator}"), ":");
  EXPECT_EQ(get(vars, "${clientid}"), "00000000402b5328");

  // Microsoft fields map in order to name, xuid, uuid and token, and the user type becomes "msa".
  c.auth.value = AuthMethod::Microsoft{"Alex", "xu", "uu", "tok"};
  vars = launch_variables(c, meta, ctx);
  EXPECT_EQ(get(vars, "${auth_xuid}"), "xu");
  EXPECT_EQ(get(vars, "${auth_uuid}"), "uu");
  EXPECT_EQ(get(vars, "${auth_access_token}"), "tok");
  EXPECT_EQ(get(vars, "${user_type}"), "msa");
}

// Libraries marked skip_args, native libraries, those without an artifact path and those excluded
// by rules are left out. Duplicates are kept, and the client jar under versions/<version_name>
// comes last, joined with ":" on Linux.
TEST(Classpath, SkipsWhatStaysOffTheClassPathAndEndsWithTheClientJar) {
  Config c = base_config();
  VersionMeta meta;
  meta.libraries.push_back(artifact_library("a:a:1", "a/a.jar"));
  Library skipped = artifact_library("b:b:1", "b/b.jar");
  skipped.skip_args = true;
  meta.libraries.push_back(skipped);
  Library natives = artifact_library("c:c:1", "c/c.jar");
  natives.natives = metadata::version_json::Natives{};
  meta.libraries.push_back(natives);
  Library no_path = artifact_library("d:d:1", "x");
  no_path.downloads->artifact->path.reset();
  meta.libraries.push_back(no_path);
  Library windows_only = artifact_library("e:e:1", "e/e.jar");
  windows_only.rules = std::vector{os_rule(metadata::version_json::OsName::Windows)};
  meta.libraries.push_back(windows_only);
  meta.libraries.push_back(artifact_library("a:a:1", "a/a.jar"));  // duplicates stay
  EXPECT_EQ(build_classpath(c, meta),
            "/r/meta/libraries/a/a.jar:/r/meta/libraries/a/a.jar:/r/meta/versions/1.21.1-x/1.21.1-x.jar");

  // On a Windows host, the Windows-only rule passes and the separator becomes ";".
  c.host = ostrel::windows_platform();
  EXPECT_NE(build_classpath(c, meta).find("e/e.jar;"), std::string::npos);
  meta.libraries.clear();
  // With no libraries, the result is just the client jar with no separator.
  EXPECT_EQ(build_classpath(c, meta), (fs::path("/r/meta/versions/1.21.1-x") / "1.21.1-x.jar").string());
}

// No memory setting gives a 2G default. Gigabytes use the G suffix and megabytes the M suffix, and
// zero passes through as written.
TEST(Arguments, HeapSizes) {
  EXPECT_EQ(heap_argument(std::nullopt), "-Xmx2G");
  EXPECT_EQ(heap_argument(Memory{Memory::Gigabytes{4}}), "-Xmx4G");
  EXPECT_EQ(heap_argument(Memory{Memory::Megabytes{3072}}), "-Xmx3072M");
  EXPECT_EQ(heap_argument(Memory{Memory::Gigabytes{0}}), "-Xmx0G");
}

// Expected order: heap size, then the metadata JVM arguments with rules checked against the Linux
// host, so the Linux-rule Class keeps -A -B and the Osx one is dropped. Next come the substituted
// extra JVM arguments and the main class, which is not substituted. The game arguments follow,
// without the Class entry and with the extra game arguments last. minecraft_arguments is ignored
// when arguments is set.
TEST(Arguments, ModernProfile) {
  Config c = base_config();
  c.memory = Memory{Memory::Gigabytes{4}};
  c.extra_jvm_args = {"-Dx=${version_name}"};
  c.extra_game_args = {"--extra"};
  VersionMeta meta;
  meta.main_class = "net.Main${version_name}";
  meta.minecraft_arguments = "--ignored";
  meta.arguments = metadata::version_json::Arguments{};
  Class win{{os_rule(metadata::version_json::OsName::Linux)}, metadata::version_json::Value{std::vector<std::string>{"-A", "-B"}}};
  Class osx{{os_rule(metadata::version_json::OsName::Osx)}, metadata::version_json::Value{std::string("-osx")}};
  Class game_cls{{}, metadata::version_json::Value{std::string("--demo")}};
  meta.arguments->jvm = {Element(std::string("-cp")), Element(std::string("${classpath}")), Element(win), Element(osx)};
  meta.arguments->game = {Element(std::string("--username")), Element(std::string("${auth_player_name}")),
                          Element(game_cls)};
  LaunchContext ctx{"1.21.1-x", "/g", "CP", "u"};
  auto args = build_arguments(c, meta, launch_variables(c, meta, ctx));
  std::vector<std::string> expected = {"-Xmx4G",   "-cp",        "CP", "-A", "-B", "-Dx=1.21.1-x", "net.Main${version_name}",
                                       "--username", "Steve", "--extra"};
  EXPECT_EQ(args, expected);
}

// The legacy string is split at spaces, tabs and newlines with no empty pieces. The library path
// argument and -cp are added ahead of the main class.
TEST(Arguments, LegacyProfileSplitsAtWhiteSpace) {
  Config c = base_config();
  VersionMeta meta;
  meta.main_class = "M";
  meta.minecraft_arguments = " a  b\tc\nd ";
  LaunchContext ctx{"v", "/g", "CP", "u"};
  auto args = build_arguments(c, meta, launch_variables(c, meta, ctx));
  std::vector<std::string> expected = {"-Xmx2G", "-Djava.library.path=/r/meta/natives/1.21.1", "-cp", "CP", "M",
                                       "a",      "b",  "c", "d"};
  EXPECT_EQ(args, expected);
  // With no legacy string and no arguments, only the heap, library path, -cp, class path and main
  // class remain.
  meta.minecraft_arguments.reset();
  args = build_arguments(c, meta, launch_variables(c, meta, ctx));
  EXPECT_EQ(args.size(), 5u);
}

// A runtime component name gives runtime_dir/<component>/bin/java, and an empty component gives
// runtime_dir/bin/java. The game directory is root_dir unless an instance is set, in which case it
// is the instance path with a trailing slash.
TEST(Launch, JavaProgramAndGameDirectory) {
  Config c = base_config();
  c.runtime_dir = "/r/java";
  EXPECT_EQ(java_executable_path(c, metadata::version_json::JavaVersion{"delta", 21}), fs::path("/r/java/delta/bin/java"));
  EXPECT_EQ(java_executable_path(c, metadata::version_json::JavaVersion{"", 0}), fs::path("/r/java/bin/java"));
  EXPECT_EQ(game_directory(c), fs::path("/r/meta"));
  c.instance = install::InstanceProfile{"", "/r/inst"};
  EXPECT_EQ(game_directory(c).string(), "/r/inst/");
}

// The version digit must be 4 and the variant digit one of 8, 9, a or b. Two calls must differ.
TEST(Launch, RandomUuidsAreVersionFourAndDiffer) {
  std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  auto a = random_uuid_v4(), b = random_uuid_v4();
  EXPECT_TRUE(std::regex_match(a, shape)) << a;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace mirvane::launch
