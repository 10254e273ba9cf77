// The World's documents: the client and server jars, the profiles (with their arguments and
// library entries) and the version manifest; and the JSON pieces the other builders share.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mirvane/json/writer.h"
#include "tests/fakeworld/world_state.h"

namespace fakeworld {

using mirvane::json::Layout;
using mirvane::json::Writer;

// Declared extern so this namespace-scope const has external linkage and the other builders can
// use the header's declaration.
extern const char* const kJson = "application/json";

// Appends "seed i\n" with i counting from 0 until the text reaches size, then truncates. Seed "ab"
// with size 7 gives "ab 0\nab", and size 0 gives an empty string.
std::string filler(const std::string& seed, std::size_t size) {
  std::string out;
  for (std::size_t i = 0; out.size() < size; ++i) out += seed + " " + std::to_string(i) + "\n";
  out.resize(size);
  return out;
}

// Writes the keys in sorted order, with "path" first only when a pointer is given. Runtime and
// profile downloads pass no path; library entries pass their Maven path.
void file_ref(Writer& w, const std::string& sha1, std::size_t size, const std::string& url, const std::string* path) {
  w.begin_object();
  if (path != nullptr) {
    w.key("path");
    w.string(*path);
  }
  w.key("sha1");
  w.string(sha1);
  w.key("size");
  w.u64(size);
  w.key("url");
  w.string(url);
  w.end_object();
}

namespace {

// One timestamp serves as both "releaseTime" and "time" in both profiles and both manifest
// entries.
constexpr const char* kReleaseTime = "2024-08-08T12:24:45+00:00";
// A null os_key writes a bare {"action": ...} rule with no "os" object. Otherwise the rule carries
// a one-key "os" object such as {"name":"linux"} or {"arch":"x86"}.
void rule(Writer& w, const char* action, const char* os_key, const char* os_value) {
  w.begin_object();
  w.key("action");
  w.string(action);
  if (os_key != nullptr) {
    w.key("os");
    w.begin_object();
    w.key(os_key);
    w.string(os_value);
    w.end_object();
  }
  w.end_object();
}

// Any writes an empty array, though library() omits the key entirely for Any. NotOsx writes an
// unconditional allow followed by a disallow for osx, the only case with two rules.
void rules(Writer& w, OsRule r) {
  w.begin_array();
  switch (r) {
    case OsRule::Any: break;
    case OsRule::LinuxOnly: rule(w, "allow", "name", "linux"); break;
    case OsRule::WindowsOnly: rule(w, "allow", "name", "windows"); break;
    case OsRule::OsxOnly: rule(w, "allow", "name", "osx"); break;
    case OsRule::NotOsx:
      rule(w, "allow", nullptr, nullptr);
      rule(w, "disallow", "name", "osx");
      break;
  }
  w.end_array();
}

// A conditional argument entry: one rule and a text or a list of texts.
void conditional(Writer& w, const char* action, const char* key, const char* value, const std::vector<std::string>& args,
                 bool as_list, bool feature = false) {
  // With feature set, the rule tests {"features": {key: true}} and value is ignored; otherwise key
  // and value form an os rule. A non-list value writes only the first argument, so args must not
  // be empty.
  w.begin_object();
  w.key("rules");
  w.begin_array();
  if (feature) {
    w.begin_object();
    w.key("action");
    w.string(action);
    w.key("features");
    w.begin_object();
    w.key(key);
    w.boolean(true);
    w.end_object();
    w.end_object();
  } else {
    rule(w, action, key, value);
  }
  w.end_array();
  w.key("value");
  if (as_list) {
    w.begin_array();
    for (const auto& a : args) w.string(a);
    w.end_array();
  } else {
    w.string(args.front());
  }
  w.end_object();
}

// The game array lists the fixed flag/placeholder pairs and then three feature-gated entries. The
// jvm array starts with three os-gated entries and ends with the fixed properties and the
// classpath pair.
void arguments(Writer& w) {
  w.key("arguments");
  w.begin_object();
  w.key("game");
  w.begin_array();
  for (const char* a : {"--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir",
                        "${game_directory}", "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}",
                        "--uuid", "${auth_uuid}", "--accessToken", "${auth_access_token}", "--clientId", "${clientid}",
                        "--xuid", "${auth_xuid}", "--userType", "${user_type}", "--versionType", "${version_type}"})
    w.string(a);
  // The demo flag is written as a single string value, while the other two feature entries use
  // lists.
  conditional(w, "allow", "is_demo_user", nullptr, {"--demo"}, false, true);
  conditional(w, "allow", "has_custom_resolution", nullptr,
              {"--width", "${resolution_width}", "--height", "${resolution_height}"}, true, true);
  conditional(w, "allow", "has_quick_plays_support", nullptr, {"--quickPlayPath", "${quickPlayPath}"}, true, true);
  w.end_array();
  w.key("jvm");
  w.begin_array();
  conditional(w, "allow", "name", "osx", {"-XstartOnFirstThread"}, true);
  conditional(w, "allow", "name", "windows",
              {"-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump"}, false);
  // This entry gates on the "arch" key of the os object rather than "name".
  conditional(w, "allow", "arch", "x86", {"-Xss1M"}, false);
  for (const char* a : {"-Djava.library.path=${natives_directory}", "-Djna.tmpdir=${natives_directory}",
                        "-Dorg.lwjgl.system.SharedLibraryExtractPath=${natives_directory}",
                        "-Dio.netty.native.workdir=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
                        "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"})
    w.string(a);
  w.end_array();
  w.end_object();
}

// Writes one library entry from its spec: "downloads", then "extract", "name", "natives" and
// "rules". "extract", "natives" and "rules" are written only where they apply.
void library(Writer& w, const LibrarySpec& l) {
  w.begin_object();
  w.key("downloads");
  w.begin_object();
  // A library with neither an artifact nor classifiers still writes an empty "downloads" object.
  if (l.artifact) {
    w.key("artifact");
    file_ref(w, l.artifact->sha1, l.artifact->bytes.size(), l.artifact->url, &l.artifact->path);
  }
  if (!l.classifiers.empty()) {
    w.key("classifiers");
    w.begin_object();
    for (const auto& [classifier, j] : l.classifiers) {
      w.key(classifier);
      file_ref(w, j.sha1, j.bytes.size(), j.url, &j.path);
    }
    w.end_object();
  }
  w.end_object();
  // Only libraries with classifiers get the META-INF exclusion and the "natives" map.
  if (!l.classifiers.empty()) {
    w.key("extract");
    w.begin_object();
    w.key("exclude");
    w.begin_array();
    w.string("META-INF/");
    w.end_array();
    w.end_object();
  }
  w.key("name");
  w.string(l.name);
  if (!l.classifiers.empty()) {
    w.key("natives");
    w.begin_object();
    // The map always names all three systems as "natives-{os}", whichever classifier jars exist.
    // In both built-in natives libraries all three exist.
    for (const char* os : {"linux", "osx", "windows"}) {
      w.key(os);
      w.string(std::string("natives-") + os);
    }
    w.end_object();
  }
  // Any omits "rules" altogether; every other rule is written through rules().
  if (l.rule != OsRule::Any) {
    w.key("rules");
    rules(w, l.rule);
  }
  w.end_object();
}

// Needs build_assets and build_libraries to have filled the state, since it reads asset_index,
// asset_objects and libraries_list. Both profiles come from this function and differ only in id
// and type.
std::string profile(const World::State& s, const WorldOptions& o, const std::string& id, const std::string& type,
                    const Published& client, const Published& server, const Published& client_txt,
                    const Published& server_txt, const Published& logging) {
  Writer w(Layout::Pretty);
  w.begin_object();
  // The modern form writes an "arguments" object. With minecraft_arguments that object is left
  // out, and a single "minecraftArguments" string is written further down instead.
  if (!o.minecraft_arguments) arguments(w);
  w.key("assetIndex");
  w.begin_object();
  w.key("id");
  w.string(s.asset_index_id);
  w.key("sha1");
  w.string(s.asset_index.sha1);
  w.key("size");
  w.u64(s.asset_index.size);
  std::size_t total = 0;
  // totalSize sums the real object sizes, even when unknown_sizes lists them as 0 in the index.
  for (const AssetSpec& a : s.asset_objects) total += a.bytes.size();
  w.key("totalSize");
  w.u64(total);
  w.key("url");
  w.string(s.asset_index.url);
  w.end_object();
  w.key("assets");
  w.string(s.asset_index_id);
  w.key("complianceLevel");
  w.i64(1);
  w.key("downloads");
  w.begin_object();
  w.key("client");
  // The client, the server and both mappings are written without a path.
  file_ref(w, client.sha1, client.size, client.url);
  w.key("client_mappings");
  file_ref(w, client_txt.sha1, client_txt.size, client_txt.url);
  w.key("server");
  file_ref(w, server.sha1, server.size, server.url);
  w.key("server_mappings");
  file_ref(w, server_txt.sha1, server_txt.size, server_txt.url);
  w.end_object();
  w.key("id");
  w.string(id);
  w.key("javaVersion");
  w.begin_object();
  w.key("component");
  w.string(World::kJavaComponent);
  w.key("majorVersion");
  w.i64(21);
  w.end_object();
  w.key("libraries");
  w.begin_array();
  for (const LibrarySpec& l : s.libraries_list) library(w, l);
  w.end_array();
  w.key("logging");
  w.begin_object();
  w.key("client");
  w.begin_object();
  w.key("argument");
  w.string("-Dlog4j.configurationFile=${path}");
  w.key("file");
  w.begin_object();
  w.key("id");
  w.string("client-1.12.xml");
  w.key("sha1");
  w.string(logging.sha1);
  w.key("size");
  w.u64(logging.size);
  w.key("url");
  w.string(logging.url);
  w.end_object();
  w.key("type");
  w.string("log4j2-xml");
  w.end_object();
  w.end_object();
  w.key("mainClass");
  w.string(World::kMainClass);
  w.key("minimumLauncherVersion");
  // The older argument string is paired with launcher version 18, the arguments object with 21.
  w.i64(o.minecraft_arguments ? 18 : 21);
  if (o.minecraft_arguments) {
    w.key("minecraftArguments");
    w.string("--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory} "
             "--assetsDir ${assets_root} --assetIndex ${assets_index_name} --uuid ${auth_uuid} "
             "--accessToken ${auth_access_token} --userType ${user_type} --versionType ${version_type}");
  }
  w.key("releaseTime");
  w.string(kReleaseTime);
  w.key("time");
  w.string(kReleaseTime);
  w.key("type");
  w.string(type);
  w.end_object();
  return w.take();
}

// Points an entry at a profile by its published URL and SHA-1, so it must be written after that
// profile is published.
void manifest_entry(Writer& w, const std::string& id, const std::string& type, const Published& p) {
  w.begin_object();
  w.key("complianceLevel");
  w.i64(1);
  w.key("id");
  w.string(id);
  w.key("releaseTime");
  w.string(kReleaseTime);
  w.key("sha1");
  w.string(p.sha1);
  w.key("time");
  w.string(kReleaseTime);
  w.key("type");
  w.string(type);
  w.key("url");
  w.string(p.url);
  w.end_object();
}

}  // namespace

// Builds the client, server, mappings and logging files, then the two profiles that reference
// them, then the manifest that references the profiles. Each step needs the URLs and hashes of the
// step before. Of these files only the client's Published is kept in the state.
void build_profiles(World::State& s, const WorldOptions& o) {
  std::vector<ZipEntry> classes = fake_game_classes();
  // Next to the fake game classes, the client jar carries a small version.json naming
  // World::kVersion, and kMainClass is the jar's main class.
  classes.push_back({"version.json", std::string("{\"id\":\"") + World::kVersion + "\",\"name\":\"" + World::kVersion +
                                         "\",\"java_version\":21}\n"});
  const std::string client_jar = make_jar(classes, World::kMainClass);
  s.client = s.publish_by_hash(s.version_meta, "version-meta", "objects", "client.jar", client_jar,
                               "application/java-archive");
  const Published server =
      s.publish_by_hash(s.version_meta, "version-meta", "objects", "server.jar",
                        make_jar({{"fakeworld/server.txt", "A fake game server.\n"}}, "net.minecraft.server.Main"),
                        "application/java-archive");
  const Published client_txt = s.publish_by_hash(s.version_meta, "version-meta", "objects", "client.txt",
                                                 "# fake client mappings\n", "text/plain");
  const Published server_txt = s.publish_by_hash(s.version_meta, "version-meta", "objects", "server.txt",
                                                 "# fake server mappings\n", "text/plain");
  const Published logging = s.publish_by_hash(
      s.version_meta, "version-meta", "objects", "client-1.12.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration status=\"WARN\"><Loggers><Root level=\"info\"/>"
      "</Loggers></Configuration>\n",
      "application/xml");

  s.profile_bytes = profile(s, o, World::kVersion, "release", s.client, server, client_txt, server_txt, logging);
  s.profile = s.publish_by_hash(s.version_meta, "version-meta", "packages", std::string(World::kVersion) + ".json",
                                s.profile_bytes, kJson);
  // The snapshot profile reuses the same client, server, mappings and logging files; only its id
  // and type differ from the release.
  const std::string other =
      profile(s, o, World::kOtherVersion, "snapshot", s.client, server, client_txt, server_txt, logging);
  s.other_profile = s.publish_by_hash(s.version_meta, "version-meta", "packages",
                                      std::string(World::kOtherVersion) + ".json", other, kJson);

  Writer w(Layout::Pretty);
  w.begin_object();
  w.key("latest");
  w.begin_object();
  w.key("release");
  w.string(World::kVersion);
  w.key("snapshot");
  w.string(World::kOtherVersion);
  w.end_object();
  w.key("versions");
  w.begin_array();
  // The snapshot is listed before the release.
  manifest_entry(w, World::kOtherVersion, "snapshot", s.other_profile);
  manifest_entry(w, World::kVersion, "release", s.profile);
  w.end_array();
  w.end_object();
  s.manifest_bytes = w.take();
  // The manifest is served at a fixed path instead of by hash. Its Published is therefore built
  // here from that URL and the bytes' own SHA-1 and size, in the struct's url, sha1, size order.
  s.publish(s.version_meta, "version-meta", World::kManifestPath, s.manifest_bytes, kJson);
  s.manifest = {s.version_meta.url(World::kManifestPath), sha1_hex(s.manifest_bytes), s.manifest_bytes.size()};
}

}  // namespace fakeworld
