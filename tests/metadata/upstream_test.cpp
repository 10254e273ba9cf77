// Real documents of the game's metadata service, and one small profile of our own with what the
// real one lacks (native classifiers, extract, natives, minecraftArguments, processors, data).
#include <gtest/gtest.h>

#include <algorithm>

#include "mirvane/metadata/java_runtime.h"
#include "mirvane/metadata/version_manifest.h"
#include "mirvane/metadata/version_meta.h"
#include "record_check.h"

namespace {

namespace vj = mirvane::metadata::version_json;
namespace jr = mirvane::metadata::java_runtime;
namespace vm = mirvane::metadata::version_manifest;
using metadata_test::read_file;

// Joins the OSTREL_UPSTREAM_FIXTURES directory, which the build must define, with a relative path
// and returns the file's contents through read_file.
std::string upstream(const std::string& relative) {
  return read_file(std::string(OSTREL_UPSTREAM_FIXTURES) + "/" + relative);
}

// Reads a profile from bytes and from text, writes it, and checks the stored form reads back
// equal with both readers (map entries may come out in another order each time).
vj::VersionMeta read_and_round_trip(const std::string& document, std::string* stored = nullptr) {
  // Reads from bytes first. If that fails, it returns a default profile, so the caller's own
  // checks fail rather than reading an empty result.
  auto from_bytes = vj::parse_version_meta(document);
  EXPECT_TRUE(from_bytes) << from_bytes.error().display();
  if (!from_bytes) return {};
  auto from_text = vj::parse_version_meta_str(document);
  // The byte and text readers must agree on the original document.
  EXPECT_TRUE(from_text && *from_text == *from_bytes);
  // Both readers must accept the written form and give back a profile equal to the first read. The
  // written text is not compared with a second write, because map entries may come out in another
  // order.
  const std::string written = vj::serialize_version_meta(*from_bytes);
  auto back_text = vj::parse_version_meta_str(written);
  auto back_bytes = vj::parse_version_meta(written);
  EXPECT_TRUE(back_text) << back_text.error().display();
  EXPECT_TRUE(back_bytes) << back_bytes.error().display();
  if (back_text) {
    EXPECT_TRUE(*back_text == *from_bytes);
  }
  if (back_bytes) {
    EXPECT_TRUE(*back_bytes == *from_bytes);
  }
  // stored receives the written form only when the first read succeeded.
  if (stored) *stored = written;
  return *from_bytes;
}

// Names of the libraries with rules that the rules admit.
std::vector<std::string> admitted_gated(const vj::VersionMeta& meta, const ostrel::HostPlatform& host) {
  // Libraries with no rule list are left out even though an absent list would admit them, so the
  // result names only gated libraries that the host's rules let through.
  std::vector<std::string> names;
  for (const vj::Library& lib : meta.libraries) {
    if (lib.rules && vj::evaluate_optional_rules(lib.rules, host)) names.push_back(lib.name);
  }
  return names;
}

std::vector<std::string> admitted_jvm_values(const vj::VersionMeta& meta, const ostrel::HostPlatform& host) {
  std::vector<std::string> out;
  // Needs a profile whose arguments are present. Plain elements carry no rules and are skipped; an
  // element with rules that admit the host adds every string of its value, in order.
  for (const vj::Element& e : meta.arguments->jvm) {
    if (const vj::Class* c = e.as_class(); c && vj::evaluate_rules(c->rules, host)) {
      for (auto& s : c->value.strings()) out.push_back(s);
    }
  }
  return out;
}

// Builds the eight lwjgl coordinates for one classifier as group:module:version:classifier; for
// example, natives-linux gives org.lwjgl:lwjgl-glfw:3.3.3:natives-linux.
std::vector<std::string> lwjgl_natives(const std::string& classifier) {
  std::vector<std::string> names;
  for (const char* module : {"lwjgl-freetype", "lwjgl-glfw", "lwjgl-jemalloc", "lwjgl-openal", "lwjgl-opengl",
                             "lwjgl-stb", "lwjgl-tinyfd", "lwjgl"}) {
    names.push_back(std::string("org.lwjgl:") + module + ":3.3.3:" + classifier);
  }
  return names;
}

// The stored form of the real profile drops what no member names: here the snake_case keys of the
// game arguments' feature rules ("is_demo_user", ...), so those rules come back with six absent
// flags, written as nulls. Everything else of 1.21.1 has a member and survives.
TEST(UpstreamProfile, ReadsWritesAndReadsBackEqual) {
  std::string stored;
  const vj::VersionMeta meta = read_and_round_trip(upstream("mojang/versions/1.21.1.json"), &stored);
  EXPECT_EQ(meta.id, "1.21.1");
  EXPECT_EQ(meta.main_class, "net.minecraft.client.main.Main");
  EXPECT_EQ(meta.asset_index.id, "17");
  EXPECT_EQ(meta.asset_index.total_size, 802030434);
  ASSERT_TRUE(meta.java_version);
  EXPECT_EQ(meta.java_version->component, "java-runtime-delta");
  EXPECT_EQ(meta.java_version->major_version, 21);
  EXPECT_EQ(meta.libraries.size(), 97u);
  EXPECT_TRUE(meta.downloads.client_mappings && meta.downloads.server_mappings);
  ASSERT_TRUE(meta.logging);
  EXPECT_EQ(meta.logging->client.file.id, "client-1.12.xml");
  EXPECT_EQ(meta.compliance_level, 1);
  EXPECT_EQ(meta.minimum_launcher_version, 21);
  EXPECT_FALSE(meta.processors || meta.data || meta.minecraft_arguments);

  ASSERT_TRUE(meta.arguments);
  ASSERT_FALSE(meta.arguments->game.empty());
  EXPECT_EQ(meta.arguments->game.front(), vj::Element{"--username"});
  // Scans all game arguments for the one whose value is --demo. Its single rule keeps a features
  // member with no flag set, because the document's snake_case keys name no flag.
  const vj::Class* demo = nullptr;
  for (const auto& e : meta.arguments->game) {
    if (e.as_class() && e.as_class()->value == vj::Value{"--demo"}) demo = e.as_class();
  }
  ASSERT_NE(demo, nullptr);
  ASSERT_EQ(demo->rules.size(), 1u);
  EXPECT_EQ(demo->rules[0].features, vj::Features{});

  // The stored text keeps no snake_case key and writes the flags as nulls under camelCase names.
  // It ends with data written as null, so an absent top-level member is written out, not left out.
  EXPECT_EQ(stored.find("is_demo_user"), std::string::npos);
  EXPECT_NE(stored.find(R"({"action":"allow","features":{"isDemoUser":null,)"), std::string::npos);
  EXPECT_TRUE(stored.ends_with(R"("type":"release","data":null})"));
}

TEST(UpstreamProfile, LibrariesAdmittedOnLinuxAndWindows) {
  const vj::VersionMeta meta = read_and_round_trip(upstream("mojang/versions/1.21.1.json"));
  // Counts libraries with no rule list; the others are gated and checked per platform below.
  const auto ungated = std::count_if(meta.libraries.begin(), meta.libraries.end(),
                                     [](const vj::Library& l) { return !l.rules; });
  EXPECT_EQ(ungated, 46);

  // Linux admits the two epoll natives plus the eight lwjgl natives-linux builds. Both sides are
  // sorted, so library order is not under test.
  std::vector<std::string> linux = {"io.netty:netty-transport-native-epoll:4.1.97.Final:linux-aarch_64",
                                    "io.netty:netty-transport-native-epoll:4.1.97.Final:linux-x86_64"};
  for (auto& n : lwjgl_natives("natives-linux")) linux.push_back(n);
  std::sort(linux.begin(), linux.end());
  auto on_linux = admitted_gated(meta, ostrel::linux_platform());
  std::sort(on_linux.begin(), on_linux.end());
  EXPECT_EQ(on_linux, linux);

  std::vector<std::string> windows;
  // Windows admits three lwjgl classifier sets, 24 names in all, and no epoll native.
  for (const char* c : {"natives-windows", "natives-windows-arm64", "natives-windows-x86"}) {
    for (auto& n : lwjgl_natives(c)) windows.push_back(n);
  }
  std::sort(windows.begin(), windows.end());
  auto on_windows = admitted_gated(meta, ostrel::windows_platform());
  std::sort(on_windows.begin(), on_windows.end());
  EXPECT_EQ(on_windows, windows);

  // No rule-gated jvm argument applies on linux; on windows exactly one does, a heap-dump path
  // option.
  EXPECT_EQ(admitted_jvm_values(meta, ostrel::linux_platform()), std::vector<std::string>{});
  EXPECT_EQ(admitted_jvm_values(meta, ostrel::windows_platform()),
            std::vector<std::string>{"-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump"});
}

TEST(UpstreamManifest, ReadsAndFindsTheProfile) {
  // find returns null for an id that is not listed. The last entry's type reads as OldAlpha, so
  // that variant name is covered as well.
  auto manifest = vm::parse_version_manifest(upstream("mojang/version_manifest_v2.json"));
  ASSERT_TRUE(manifest) << manifest.error().display();
  EXPECT_EQ(manifest->latest.release, "1.21.3");
  EXPECT_EQ(manifest->latest.snapshot, "1.21.4-rc2");
  EXPECT_EQ(manifest->versions.size(), 789u);
  const vm::Version* v = manifest->find("1.21.1");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->type, vm::VersionType::Release);
  EXPECT_EQ(v->url,
            "https://piston-meta.mojang.com/v1/packages/956fdde242847a990efb0a36b87935ec3d7bbdca/1.21.1.json");
  EXPECT_EQ(v->release_time, "2024-08-08T12:24:45+00:00");
  EXPECT_EQ(manifest->versions.back().type, vm::VersionType::OldAlpha);
}

TEST(UpstreamJavaRuntimes, ReadAndFindTheBuildPerPlatform) {
  // The index maps each top-level key to component names, and each component to a list of builds.
  // Every component under gamecore has an empty list.
  auto index = jr::parse_java_runtime_index(upstream("mojang/java_all.json"));
  ASSERT_TRUE(index) << index.error().display();
  EXPECT_EQ(index->size(), 8u);
  for (const auto& [component, builds] : index->at("gamecore")) EXPECT_TRUE(builds.empty()) << component;

  // find_runtime picks one build for a platform and a component name. The two platforms give
  // different manifests, and an unknown component gives null.
  const jr::Gamecore* on_linux = jr::find_runtime(*index, ostrel::linux_platform(), "java-runtime-delta");
  ASSERT_NE(on_linux, nullptr);
  EXPECT_EQ(on_linux->manifest.url,
            "https://piston-meta.mojang.com/v1/packages/06a3884df3d9d4072b9b6df541495d81878ad2de/manifest.json");
  const jr::Gamecore* on_windows = jr::find_runtime(*index, ostrel::windows_platform(), "java-runtime-delta");
  ASSERT_NE(on_windows, nullptr);
  EXPECT_EQ(on_windows->manifest.url,
            "https://piston-meta.mojang.com/v1/packages/cb4394a27089d19f65d5baa6cf0482c27c3c7865/manifest.json");
  EXPECT_EQ(jr::find_runtime(*index, ostrel::linux_platform(), "no-such-runtime"), nullptr);
}

// Our own profile: "inheritsFrom" names no member and is dropped; everything else survives.
TEST(OwnProfile, NativesProcessorsAndDataSurviveStoring) {
  std::string stored;
  // METADATA_TEST_DATA must be defined by the build; it names the directory of the project's own
  // profile.
  vj::VersionMeta meta = read_and_round_trip(read_file(METADATA_TEST_DATA "/legacy_profile.json"), &stored);
  EXPECT_EQ(stored.find("inheritsFrom"), std::string::npos);
  EXPECT_FALSE(meta.arguments);
  EXPECT_EQ(meta.minecraft_arguments.value_or(""),
            "--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory} "
            "--tweakClass net.minecraftforge.fml.common.launcher.FMLTweaker");
  ASSERT_EQ(meta.libraries.size(), 5u);

  // The first library carries natives, extract and classifier downloads. Classifier lookup uses
  // each platform's native_classifier and matches exactly, so natives-Linux and natives-macos are
  // not found.
  const vj::Library& platform = meta.libraries[0];
  ASSERT_TRUE(platform.natives && platform.extract && platform.downloads && platform.downloads->classifiers);
  EXPECT_EQ(platform.natives->windows, "natives-windows");
  EXPECT_EQ(platform.natives->linux_arm64, std::nullopt);
  EXPECT_EQ(platform.extract->exclude, std::vector<std::string>{"META-INF/"});
  const vj::Classifiers& classifiers = *platform.downloads->classifiers;
  ASSERT_NE(classifiers.find(ostrel::linux_platform().native_classifier), nullptr);
  EXPECT_EQ(classifiers.find(ostrel::linux_platform().native_classifier)->url, "https://libs.example/natives-linux.jar");
  ASSERT_NE(classifiers.find(ostrel::windows_platform().native_classifier), nullptr);
  EXPECT_EQ(classifiers.find(ostrel::windows_platform().native_classifier)->url,
            "https://libs.example/natives-windows.jar");
  EXPECT_EQ(classifiers.find("natives-macos"), nullptr);
  EXPECT_EQ(classifiers.find("natives-Linux"), nullptr);

  // Unlike admitted_gated, this keeps libraries that have no rules, because
  // evaluate_optional_rules admits an absent list, and it keeps profile order.
  auto admitted = [&](const ostrel::HostPlatform& host) {
    std::vector<std::string> names;
    for (const auto& lib : meta.libraries) {
      if (vj::evaluate_optional_rules(lib.rules, host)) names.push_back(lib.name);
    }
    return names;
  };
  // One library is admitted on neither platform, and text2speech only on linux; the other three
  // pass on both.
  EXPECT_EQ(admitted(ostrel::linux_platform()),
            (std::vector<std::string>{"org.lwjgl.lwjgl:lwjgl-platform:2.9.4-nightly-20150209",
                                      "com.mojang:text2speech:1.10.3",
                                      "net.minecraftforge:installertools:1.4.1:fatjar",
                                      "net.minecraft:launchwrapper:1.12"}));
  EXPECT_EQ(admitted(ostrel::windows_platform()),
            (std::vector<std::string>{"org.lwjgl.lwjgl:lwjgl-platform:2.9.4-nightly-20150209",
                                      "net.minecraftforge:installertools:1.4.1:fatjar",
                                      "net.minecraft:launchwrapper:1.12"}));
  // The fourth library sets skip_args and still reads with an empty artifact sha1; the fifth has
  // no downloads at all.
  EXPECT_TRUE(meta.libraries[3].skip_args);
  EXPECT_EQ(meta.libraries[3].downloads->artifact->sha1, "");
  EXPECT_FALSE(meta.libraries[4].downloads);

  ASSERT_TRUE(meta.processors && meta.data);
  ASSERT_EQ(meta.processors->size(), 2u);
  // The first processor does not run on the client and is not yet marked successful. The second
  // runs on the client, is marked, and maps an output key to a hash key.
  EXPECT_FALSE((*meta.processors)[0].runs_on_client());
  EXPECT_FALSE((*meta.processors)[0].success);
  EXPECT_TRUE((*meta.processors)[1].runs_on_client());
  EXPECT_TRUE((*meta.processors)[1].success);
  EXPECT_EQ((*meta.processors)[1].outputs->at("{MC_SLIM}"), "{MC_SLIM_SHA}");
  EXPECT_EQ(meta.data->size(), 4u);
  EXPECT_EQ(meta.data->at("MC_SLIM").client, "[net.minecraft:client:1.12.2:slim]");

  // The install marks a step that ran; the mark survives the stored profile.
  (*meta.processors)[0].success = true;
  // After the first processor is marked and the profile is stored again, the flag must survive and
  // the whole profile must read back equal.
  auto again = vj::parse_version_meta_str(vj::serialize_version_meta(meta));
  ASSERT_TRUE(again) << again.error().display();
  EXPECT_TRUE((*again->processors)[0].success);
  EXPECT_TRUE(*again == meta);
}

}  // namespace
