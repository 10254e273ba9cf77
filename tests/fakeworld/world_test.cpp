// World: its documents read with the launcher's own readers, every address in them served with
// the bytes its SHA-1 and size promise, the planned files agreeing with the documents, the
// options, and the runtime and jars doing what they claim.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "mirvane/metadata/asset_index.h"
#include "mirvane/metadata/java_runtime.h"
#include "mirvane/metadata/version_manifest.h"
#include "mirvane/metadata/version_meta.h"
#include "tests/fakeworld/fakeworld.h"
#include "tests/fakeworld/test_fetch.h"

namespace fakeworld {
namespace {

namespace vj = mirvane::metadata::version_json;
namespace jr = mirvane::metadata::java_runtime;

// The body at `url`, which must be served with status 200.
std::string get(const std::string& url) {
  // EXPECT rather than ASSERT, so a failed fetch records the failure and still returns whatever
  // body came back, letting the caller's own checks run and report as well.
  Fetched f = fetch(url, 5000);
  EXPECT_EQ(f.code, CURLE_OK) << url;
  EXPECT_EQ(f.status, 200) << url;
  return f.body;
}

// Fetches `url` and checks the bytes against the SHA-1 and size a document gives for them.
void expect_served(const std::string& url, const std::string& sha1, std::uint64_t size) {
  // Tags the hash and size failures below with the address, since those two checks do not print it
  // themselves.
  SCOPED_TRACE(url);
  std::string body = get(url);
  // Hash before size: a body of the right length but with different bytes still fails here.
  EXPECT_EQ(sha1_hex(body), sha1);
  EXPECT_EQ(body.size(), size);
}

// The entry names of a zip read with libarchive (as the launcher reads jars).
std::vector<std::string> zip_names(const std::string& bytes) {
  std::vector<std::string> names;
  // A reader is made for each call and freed before returning, and only the zip format is enabled,
  // so a body that is not a zip fails the open expectation.
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  EXPECT_EQ(archive_read_open_memory(a, bytes.data(), bytes.size()), ARCHIVE_OK);
  archive_entry* e = nullptr;
  // Reading stops at the first result other than ARCHIVE_OK, so both the end of the archive and a
  // read error end the list. Entry data is skipped because only the names are wanted.
  while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
    names.push_back(archive_entry_pathname(e));
    archive_read_data_skip(a);
  }
  archive_read_free(a);
  return names;
}

// The three documents that read_world parses, copied out of the parse results so a test can keep
// using them.
struct Read {
  vj::VersionMeta profile;
  mirvane::metadata::asset_index::AssetIndex index;
  jr::JavaRuntimeIndex runtimes;
};

// Follows the documents from the manifest as the install does, reading each with its reader.
Read read_world(World& world) {
  Read r;
  // The manifest is the one fixed starting address. The profile and asset index addresses are then
  // taken from parsed documents, while the runtime list address comes straight from the world.
  auto manifest = mirvane::metadata::version_manifest::parse_version_manifest(get(world.manifest_url()));
  EXPECT_TRUE(manifest.ok()) << manifest.error().display();
  const auto* entry = manifest->find(World::kVersion);
  EXPECT_NE(entry, nullptr);
  EXPECT_NE(manifest->find(World::kOtherVersion), nullptr);
  // Exactly two versions are listed, so the lookup by id has a second entry to pass over.
  EXPECT_EQ(manifest->versions.size(), 2u);
  // The address the manifest gives for the version must be the one the world serves the profile
  // at.
  EXPECT_EQ(entry->url, world.profile_url());
  auto profile = vj::parse_version_meta(get(entry->url));
  EXPECT_TRUE(profile.ok()) << profile.error().display();
  r.profile = *profile;
  // The asset index is fetched from the address inside the profile, as an install would do, not
  // from one the world names.
  auto index = mirvane::metadata::asset_index::parse_asset_index(get(r.profile.asset_index.url));
  EXPECT_TRUE(index.ok()) << index.error().display();
  r.index = *index;
  // No document names the runtime list, so its address is taken from the world.
  auto runtimes = jr::parse_java_runtime_index(get(world.runtime_list_url()));
  EXPECT_TRUE(runtimes.ok()) << runtimes.error().display();
  r.runtimes = *runtimes;
  return r;
}

// Reads every document, checks its fixed facts, then fetches each address the documents name and
// matches the body against the SHA-1 and size they promise.
TEST(World, EveryAddressInTheDocumentsServesWhatTheyPromise) {
  World world;
  // The manifest and the runtime list sit at fixed paths on two different servers of the world,
  // and both are compared verbatim.
  EXPECT_EQ(world.manifest_url(), world.version_meta().url("/mc/game/version_manifest_v2.json"));
  EXPECT_EQ(world.runtime_list_url(), world.launcher_meta().url(
                                          "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json"));
  Read r = read_world(world);
  const vj::VersionMeta& p = r.profile;
  EXPECT_EQ(p.id, "1.21.1");
  EXPECT_EQ(p.main_class, "net.minecraft.client.main.Main");
  // ASSERT stops the test before the empty optional is dereferenced on the next line.
  ASSERT_TRUE(p.java_version.has_value());
  EXPECT_EQ(p.java_version->component, "java-runtime-delta");
  ASSERT_TRUE(p.arguments.has_value());
  // The default profile carries the structured arguments and not the single argument string; the
  // options test flips this.
  EXPECT_FALSE(p.minecraft_arguments.has_value());
  // At least one JVM argument must answer as_class with a non-null pointer, so not every JVM
  // argument is a plain entry.
  EXPECT_TRUE(std::any_of(p.arguments->jvm.begin(), p.arguments->jvm.end(),
                          [](const vj::Element& e) { return e.as_class() != nullptr; }));
  // The default index id is "17" in both fields; the options test covers the other ids.
  EXPECT_EQ(p.asset_index.id, "17");
  EXPECT_EQ(p.assets, "17");

  // Sizes are widened to uint64 to match expect_served's parameter.
  expect_served(p.downloads.client.url, p.downloads.client.sha1, std::uint64_t(p.downloads.client.size));
  expect_served(p.downloads.server.url, p.downloads.server.sha1, std::uint64_t(p.downloads.server.size));
  expect_served(p.asset_index.url, p.asset_index.sha1, std::uint64_t(p.asset_index.size));
  ASSERT_TRUE(p.logging.has_value());
  expect_served(p.logging->client.file.url, p.logging->client.file.sha1, std::uint64_t(p.logging->client.file.size));

  // At least five objects, so the loop below cannot pass by checking nothing.
  ASSERT_GE(r.index.objects.size(), 5u);
  // Objects are stored by hash, with the first two characters as the folder: a hash starting "ab"
  // is fetched from /ab/<hash>. The hash also serves as the promised SHA-1.
  for (const auto& [name, object] : r.index.objects)
    expect_served(world.assets().url("/" + object.hash.substr(0, 2) + "/" + object.hash), object.hash, object.size);

  // Gathers the classifier keys seen across all libraries, so repeats from several natives
  // libraries collapse into one.
  std::set<std::string> classifiers;
  for (const vj::Library& l : p.libraries) {
    // Every library in the default world must carry downloads.
    ASSERT_TRUE(l.downloads.has_value()) << l.name;
    if (l.downloads->artifact) {
      const vj::File& a = *l.downloads->artifact;
      // An artifact's address must be the libraries server's base followed by the artifact's own
      // path.
      EXPECT_EQ(a.url, world.libraries().url("/" + *a.path));
      expect_served(a.url, a.sha1, std::uint64_t(a.size));
    }
    if (l.downloads->classifiers) {
      EXPECT_TRUE(l.natives.has_value());
      // A library that has classifiers must also carry a natives map and must offer all three
      // platform keys.
      for (const char* key : {"natives-linux", "natives-windows", "natives-osx"}) {
        const vj::File* jar = l.downloads->classifiers->find(key);
        ASSERT_NE(jar, nullptr) << key;
        classifiers.insert(key);
        expect_served(jar->url, jar->sha1, std::uint64_t(jar->size));
      }
    }
  }
  // Exactly three keys in total, so the classifiers found are these three and no others.
  EXPECT_EQ(classifiers.size(), 3u);

  for (const ostrel::HostPlatform& host : {ostrel::linux_platform(), ostrel::windows_platform()}) {
    SCOPED_TRACE(std::string(host.runtime_key));
    // Each host must find a build of the world's Java component, and that build's manifest address
    // must be the one the world gives for the host.
    const jr::Gamecore* build = jr::find_runtime(r.runtimes, host, World::kJavaComponent);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->manifest.url, world.runtime_manifest_url(host));
    expect_served(build->manifest.url, build->manifest.sha1, build->manifest.size);
    auto files = jr::parse_java_file_manifest(get(build->manifest.url));
    ASSERT_TRUE(files.ok()) << files.error().display();
    std::set<std::string> types;
    for (const auto& [path, file] : files->files) {
      types.insert(file.type);
      // In the default world every link points at the same target; the hostile test adds a link
      // that does not.
      if (file.type == "link") {
        EXPECT_EQ(file.target.value_or(""), "../java.base/LICENSE");
      }
      // Entries without downloads, such as directories, are skipped. A file's raw form is always
      // checked, and its lzma form only when one is given.
      if (!file.downloads) continue;
      expect_served(file.downloads->raw.url, file.downloads->raw.sha1, file.downloads->raw.size);
      if (file.downloads->lzma)
        expect_served(file.downloads->lzma->url, file.downloads->lzma->sha1, file.downloads->lzma->size);
    }
    // The manifest must hold all three entry types and no others.
    EXPECT_EQ(types, (std::set<std::string>{"directory", "file", "link"}));
    // The launcher binary depends on the host: bin/java on linux, bin/javaw.exe on the other host.
    // It must be listed and flagged executable, and an absent flag counts as false.
    const std::string java = host.runtime_key == "linux" ? "bin/java" : "bin/javaw.exe";
    ASSERT_TRUE(files->files.count(java));
    EXPECT_TRUE(files->files.at(java).executable.value_or(false));
  }
  // A component the world does not publish yields null, not some other build.
  EXPECT_EQ(jr::find_runtime(r.runtimes, ostrel::linux_platform(), "jre-legacy"), nullptr);
}

// The plan computed by the fake agrees with the documents read by the launcher's readers and
// rule evaluation, for both platforms, with and without natives needed.
TEST(World, PlannedFilesAreTheFilesTheDocumentsAskFor) {
  World world;
  Read r = read_world(world);
  // Four combinations: two hosts, each with natives needed and with natives already present.
  for (const ostrel::HostPlatform& host : {ostrel::linux_platform(), ostrel::windows_platform()}) {
    for (bool natives : {true, false}) {
      SCOPED_TRACE(std::string(host.runtime_key) + (natives ? " natives needed" : " natives present"));
      // A multiset, so a file planned twice must also be expected twice. Packing url, destination
      // and hash into one string makes a mismatch in any one field show up in the diff.
      std::multiset<std::string> expected;  // "url dest sha1"
      // The client jar is always planned, under versions/<id>/<id>.jar.
      expected.insert(r.profile.downloads.client.url + " versions/1.21.1/1.21.1.jar " + r.profile.downloads.client.sha1);
      for (const auto& [name, o] : r.index.objects)
        expected.insert(world.assets().url("/" + o.hash.substr(0, 2) + "/" + o.hash) + " assets/objects/" +
                        o.hash.substr(0, 2) + "/" + o.hash + " " + o.hash);
      for (const vj::Library& l : r.profile.libraries) {
        // Libraries whose rules reject the host, or that have no downloads, are left out. When
        // natives are needed, the host's classifier jar replaces the artifact. Otherwise, or when
        // the host has no classifier, the artifact is used, and a library with neither adds
        // nothing.
        if (!vj::evaluate_optional_rules(l.rules, host) || !l.downloads) continue;
        const vj::File* jar = nullptr;
        if (natives && l.downloads->classifiers) jar = l.downloads->classifiers->find(host.native_classifier);
        if (jar == nullptr && l.downloads->artifact) jar = &*l.downloads->artifact;
        if (jar != nullptr) expected.insert(jar->url + " libraries/" + *jar->path + " " + jar->sha1);
      }
      // Runtime files keep their manifest path as their destination with no prefix. Entries
      // without downloads are not planned.
      auto files = jr::parse_java_file_manifest(get(world.runtime_manifest_url(host)));
      ASSERT_TRUE(files.ok());
      for (const auto& [path, f] : files->files)
        if (f.downloads) expected.insert(f.downloads->raw.url + " " + path + " " + f.downloads->raw.sha1);

      std::multiset<std::string> planned;
      // The plan is compared as a whole, so an extra file or a missing one fails the same way as a
      // wrong field.
      for (const PlannedFile& f : world.planned_files(host, natives)) planned.insert(f.url + " " + f.dest + " " + f.sha1);
      EXPECT_EQ(planned, expected);
    }
  }
  // Linux: the unconditional and Linux-only libraries and the natives library's Linux jar.
  std::vector<std::string> libraries;
  // A vector, not a set, so the plan's library order is checked too. The expected list includes
  // the natives-linux jars, so planning with only the host plans the classifier jars.
  for (const PlannedFile& f : world.planned_files(ostrel::linux_platform()))
    if (f.kind == FileKind::Library) libraries.push_back(f.dest);
  EXPECT_EQ(libraries, (std::vector<std::string>{
                           "libraries/com/mojang/logging/1.2.7/logging-1.2.7.jar",
                           "libraries/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar",
                           "libraries/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar",
                           "libraries/org/lwjgl/lwjgl/lwjgl-platform/2.9.4-nightly-20150209/"
                           "lwjgl-platform-2.9.4-nightly-20150209-natives-linux.jar",
                           "libraries/net/sf/jopt-simple/jopt-simple/5.0.4/jopt-simple-5.0.4.jar"}));
  // Linux has exactly one native archive: the platform library's classifier jar.
  ASSERT_EQ(world.native_archives(ostrel::linux_platform()).size(), 1u);
  // On windows the first native archive is the windows classifier jar of the same library.
  EXPECT_EQ(world.native_archives(ostrel::windows_platform()).at(0).dest,
            "libraries/org/lwjgl/lwjgl/lwjgl-platform/2.9.4-nightly-20150209/"
            "lwjgl-platform-2.9.4-nightly-20150209-natives-windows.jar");
  // Three metadata addresses in this order: the manifest, the runtime list, then the host's
  // runtime manifest.
  EXPECT_EQ(world.metadata_urls(ostrel::linux_platform(), false),
            (std::vector<std::string>{world.manifest_url(), world.runtime_list_url(),
                                      world.runtime_manifest_url(ostrel::linux_platform())}));
}

// Each case changes one option of a default world and checks the index id, the index flags, the
// argument form, and the planned assets and libraries that follow from the change.
TEST(World, OptionsShapeTheDocuments) {
  struct Case {
    const char* name;
    WorldOptions options;
    const char* index_id;
    // nullopt means the flag is absent from the index, which is checked separately from false.
    std::optional<bool> is_virtual, map_to_resources;
  };
  WorldOptions virtual_assets, resources, legacy_arguments, duplicate, extras, natives_artifact;
  virtual_assets.assets = AssetsForm::Virtual;
  resources.assets = AssetsForm::MapToResources;
  legacy_arguments.minecraft_arguments = true;
  duplicate.duplicate_asset_hash = true;
  extras.extra_assets = 40;
  // The second extra library has empty bytes, so its body is checked only against its hash and
  // size, not against given contents.
  extras.extra_libraries = {{"net.example:given:1.0", "given jar bytes"}, {"net.example:made:2.0", ""}};
  natives_artifact.natives_library_has_artifact = true;
  // Virtual assets use the "legacy" index and map-to-resources uses "pre-1.6"; every other case
  // keeps "17".
  const std::vector<Case> cases = {
      {"virtual", virtual_assets, "legacy", true, std::nullopt},
      {"map_to_resources", resources, "pre-1.6", std::nullopt, true},
      {"minecraftArguments", legacy_arguments, "17", std::nullopt, std::nullopt},
      {"duplicate hash", duplicate, "17", std::nullopt, std::nullopt},
      {"extras", extras, "17", std::nullopt, std::nullopt},
      {"natives artifact", natives_artifact, "17", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world(c.options);
    Read r = read_world(world);
    // The id must agree three ways: in the profile's asset index, in its assets field, and in the
    // world itself.
    EXPECT_EQ(r.profile.asset_index.id, c.index_id);
    EXPECT_EQ(r.profile.assets, c.index_id);
    EXPECT_EQ(world.asset_index_id(), c.index_id);
    // The flags are compared as optionals, so false and absent are told apart.
    EXPECT_EQ(r.index.virtual_, c.is_virtual);
    EXPECT_EQ(r.index.map_to_resources, c.map_to_resources);
    // Exactly one of the two argument forms is present, decided by the option.
    EXPECT_EQ(r.profile.arguments.has_value(), !c.options.minecraft_arguments);
    EXPECT_EQ(r.profile.minecraft_arguments.has_value(), c.options.minecraft_arguments);
    if (c.options.minecraft_arguments) {
      // The single argument string must still carry the username placeholder.
      EXPECT_NE(r.profile.minecraft_arguments->find("--username ${auth_player_name}"), std::string::npos);
    }

    const auto planned = world.planned_files(ostrel::linux_platform());
    std::multiset<std::string> asset_paths, asset_names;
    for (const PlannedFile& f : planned)
      if (f.kind == FileKind::Asset) {
        asset_paths.insert(f.dest);
        asset_names.insert(f.name);
      }
    // One planned asset for each index entry, even when two entries share a hash.
    EXPECT_EQ(asset_names.size(), r.index.objects.size());
    const std::size_t distinct = std::set<std::string>(asset_paths.begin(), asset_paths.end()).size();
    // Two names with the same hash share one destination, so there is one distinct path fewer. For
    // example, six objects over five hashes give six paths but only five distinct ones.
    EXPECT_EQ(distinct + (c.options.duplicate_asset_hash ? 1 : 0), asset_paths.size());
    // Five base objects, plus the extras, plus one for the duplicate. The extras case therefore
    // has 45 objects.
    EXPECT_EQ(r.index.objects.size(), 5 + c.options.extra_assets + (c.options.duplicate_asset_hash ? 1 : 0));

    for (const WorldOptions::ExtraLibrary& extra : c.options.extra_libraries) {
      // Extra libraries are found in the plan by their coordinate, which serves as the planned
      // file's name.
      auto it = std::find_if(planned.begin(), planned.end(), [&](auto& f) { return f.name == extra.coordinate; });
      ASSERT_NE(it, planned.end()) << extra.coordinate;
      // The served bytes must match the hash and size the plan promises.
      expect_served(it->url, it->sha1, it->size);
      if (!extra.bytes.empty()) {
        EXPECT_EQ(get(it->url), extra.bytes);
      }
    }
    // With an artifact, a natives-present install plans the artifact instead of the classifier.
    const std::string platform_jar = "lwjgl-platform-2.9.4-nightly-20150209.jar";
    bool artifact_planned = false;
    // A suffix test: the length check comes first so compare never starts before the beginning of
    // the string. A classifier jar, ending in -natives-linux.jar, does not match the plain jar
    // name.
    for (const PlannedFile& f : world.planned_files(ostrel::linux_platform(), false))
      artifact_planned |= f.dest.size() > platform_jar.size() &&
                          f.dest.compare(f.dest.size() - platform_jar.size(), platform_jar.size(), platform_jar) == 0;
    // The plain artifact is planned exactly when the option gives the natives library one.
    EXPECT_EQ(artifact_planned, c.options.natives_library_has_artifact);
  }
}

// Hostile names and paths (for the tests of path escapes) reach the documents as given, are
// served, and never make the world write outside its folder.
TEST(World, HostileEntriesAreListedAsGivenAndServed) {
  WorldOptions o;
  // An asset whose name climbs out of the objects folder.
  o.named_assets = {{"../../outside.txt", "outside"}};
  o.extra_libraries = {{"net.example:evil:1.0", "evil jar", "../../evil.jar"}};
  // A runtime file whose path climbs out of the runtime folder, and a link whose target climbs
  // four levels.
  o.extra_runtime_entries = {{"../escape.txt", "file", "escape"},
                             {"bin/escape-link", "link", "", false, "../../../../etc/passwd"}};
  World world(o);
  Read r = read_world(world);
  // The hostile names reach the documents unchanged, so the launcher's own readers see them as
  // given.
  EXPECT_EQ(r.index.objects.count("../../outside.txt"), 1u);
  auto evil = std::find_if(r.profile.libraries.begin(), r.profile.libraries.end(),
                           [](auto& l) { return l.name == "net.example:evil:1.0"; });
  ASSERT_NE(evil, r.profile.libraries.end());
  EXPECT_EQ(evil->downloads->artifact->path, "../../evil.jar");
  EXPECT_EQ(get(evil->downloads->artifact->url), "evil jar");
  auto files = jr::parse_java_file_manifest(get(world.runtime_manifest_url(ostrel::linux_platform())));
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files->files.count("../escape.txt"), 1u);
  EXPECT_EQ(get(files->files.at("../escape.txt").downloads->raw.url), "escape");
  EXPECT_EQ(files->files.at("bin/escape-link").target.value_or(""), "../../../../etc/passwd");

  // A set of destinations; hostile paths stay as plain concatenations, for example "libraries/"
  // followed by "../../evil.jar".
  std::set<std::string> dests;
  for (const PlannedFile& f : world.planned_files()) dests.insert(f.dest);
  EXPECT_TRUE(dests.count("libraries/../../evil.jar"));
  EXPECT_TRUE(dests.count("../escape.txt"));
  // Written naively under the world's folder, the library would land in its parent.
  EXPECT_FALSE(std::filesystem::exists(world.folder().parent_path() / "evil.jar"));
  // Nor is the jar found directly in the folder: building the world wrote nothing under the
  // hostile name there.
  EXPECT_FALSE(std::filesystem::exists(world.folder() / "evil.jar"));
}

// The natives jars hold a .so / .dll and a META-INF entry; the runtime's bin/java runs this
// machine's Java; the client jar starts the fake game.
TEST(World, JarsAndTheRuntimeDoWhatTheyClaim) {
  World world;
  for (const auto& [host, native] :
       {std::pair{ostrel::linux_platform(), "liblwjgl64.so"}, std::pair{ostrel::windows_platform(), "lwjgl64.dll"}}) {
    // at(0) throws if a host has no native archive, which fails the test rather than reading past
    // the end.
    const PlannedFile archive = world.native_archives(host).at(0);
    // The archive's entry names are read with libarchive, the same way zip_names reads jars for
    // the launcher.
    const auto names = zip_names(get(archive.url));
    EXPECT_NE(std::find(names.begin(), names.end(), native), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "META-INF/MANIFEST.MF"), names.end());
  }

  // Only the runtime and client files are written. under() is given the root and root/rt, and the
  // paths read back below expect the client jar under the root and bin/java under rt.
  TempFolder root;
  const auto host = ostrel::linux_platform();
  for (const PlannedFile& f : world.planned_files(host))
    if (f.kind == FileKind::Java || f.kind == FileKind::Client) write_file(f.under(root.path(), root.path() / "rt"), get(f.url));
  const std::string java = (root.path() / "rt" / "bin" / "java").string();
  const std::string script = read_file(java);
  // A prefix test: rfind from position 0 matches only at the start, so bin/java must be a shell
  // script that execs another program.
  EXPECT_EQ(script.rfind("#!/bin/sh\nexec '", 0), 0u) << script;
  // The written file is not executable until its mode is set, and the shell runs it directly.
  chmod(java.c_str(), 0755);
  const std::string jar = (root.path() / "versions/1.21.1/1.21.1.jar").string();
  // Paths are single-quoted for the shell, and 'two words' must reach the game as one argument.
  // stderr is merged into the captured text so a failure shows its message.
  const std::string command = "'" + java + "' -cp '" + jar + "' net.minecraft.client.main.Main --demo 'two words' 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  // The process is run and reaped before the skip below, so the script is exercised even when the
  // fake game classes were not built; only the output checks are skipped.
  const int status = pclose(out);
  if (fake_game_classes().empty()) GTEST_SKIP() << "javac was not available when the tests were built";
  EXPECT_EQ(status, 0) << text;
  // The exact output: a start line, one line per argument, and an exit line.
  EXPECT_EQ(text, "Fake game started\narg: --demo\narg: two words\nFake game exiting\n");
}

TEST(World, CountsRequestsPerAddressAcrossItsServers) {
  World world;
  const auto planned = world.planned_files();
  const PlannedFile& asset = *std::find_if(planned.begin(), planned.end(), [](auto& f) { return f.kind == FileKind::Asset; });
  get(world.manifest_url());
  get(asset.url);
  get(asset.url);
  // Requests are counted per exact address, so an address never fetched, or one outside the world,
  // counts zero.
  EXPECT_EQ(world.requests(world.manifest_url()), 1u);
  EXPECT_EQ(world.requests(asset.url), 2u);
  EXPECT_EQ(world.requests(world.profile_url()), 0u);
  EXPECT_EQ(world.requests("http://127.0.0.1:1/elsewhere"), 0u);
  // The total is counted across all servers: one manifest fetch plus two asset fetches make 3.
  EXPECT_EQ(world.total_requests(), 3u);
  // The requests were made one after another, so at most one was ever in flight.
  EXPECT_EQ(world.peak_in_flight(), 1u);
  // The reset clears both the total and the per-address counts.
  world.reset_counts();
  EXPECT_EQ(world.total_requests(), 0u);
  EXPECT_EQ(world.requests(asset.url), 0u);

  // A replaced document is served from then on.
  EXPECT_TRUE(world.replace(world.profile_url(), "<html>not a profile</html>"));
  EXPECT_EQ(get(world.profile_url()), "<html>not a profile</html>");
  // An address outside the world cannot be replaced, and replace reports this with false.
  EXPECT_FALSE(world.replace("http://127.0.0.1:1/x", "y"));

  // The world's endpoints point at its three servers; every other endpoint keeps its default.
  const mirvane::Endpoints e = world.endpoints();
  EXPECT_EQ(e.version_meta, world.version_meta().base_url());
  EXPECT_EQ(e.launcher_meta, world.launcher_meta().base_url());
  EXPECT_EQ(e.assets, world.assets().base_url());
  EXPECT_EQ(e.modpack, mirvane::Endpoints::defaults().modpack);
}

}  // namespace
}  // namespace fakeworld
