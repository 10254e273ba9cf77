// The World's content: the asset objects and their index, and the libraries (plain jars, the
// natives library's classifier jars, the extra ones of the options).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mirvane/json/writer.h"
#include "tests/fakeworld/world_state.h"

namespace fakeworld {

using mirvane::json::Layout;
using mirvane::json::Writer;

namespace {


}  // namespace

// Maps each rule to the platform names it accepts by exact comparison; NotOsx accepts every name
// except "osx", so admits(NotOsx, "linux") and admits(NotOsx, "freebsd") are both true.
bool admits(OsRule rule, std::string_view os) {
  switch (rule) {
    case OsRule::Any: return true;
    case OsRule::LinuxOnly: return os == "linux";
    case OsRule::WindowsOnly: return os == "windows";
    case OsRule::OsxOnly: return os == "osx";
    case OsRule::NotOsx: return os != "osx";
  }
  // Reached only for a value outside the enumerators, which admits no platform.
  return false;
}

// Collects the asset name/content pairs, sorts them, then hashes and serves each object before
// writing and publishing the index that lists them. The profile builder later reads
// asset_index_id, asset_index and asset_objects, so this must run before it.
void build_assets(World::State& s, const WorldOptions& o) {
  std::vector<std::pair<std::string, std::string>> named = {
      {"icons/icon_16x16.png", "\x89PNG\r\n\x1a\n" + filler("fake 16x16 icon", 120)},
      {"icons/icon_32x32.png", "\x89PNG\r\n\x1a\n" + filler("fake 32x32 icon", 300)},
      {"minecraft/lang/pt_br.json", "{\"menu.singleplayer\":\"Um jogador\",\"menu.quit\":\"Sair do jogo\"}\n"},
      {"minecraft/sounds/ambient/cave/cave1.ogg", "OggS" + filler("fake cave sound", 2000)},
      {"pack.mcmeta", "{\"pack\":{\"description\":\"Fake world resources\",\"pack_format\":34}}\n"},
  };
  // The copy takes the contents of the third entry, pt_br.json at index 2 before sorting. Two
  // names then share one hash and one served object path.
  if (o.duplicate_asset_hash) named.push_back({"minecraft/lang/pt_pt.json", named[2].second});
  named.insert(named.end(), o.named_assets.begin(), o.named_assets.end());
  for (std::size_t i = 0; i < o.extra_assets; ++i) {
    char name[64];
    // Five zero-padded digits keep name order equal to number order up to 99999, e.g. i = 7 gives
    // "fakeworld/extra/00007.bin". The name also seeds the filler, so each extra asset has its own
    // content.
    std::snprintf(name, sizeof name, "fakeworld/extra/%05zu.bin", i);
    named.push_back({name, filler(name, o.extra_asset_size)});
  }
  // Pairs compare by name first, which keeps asset_objects, the index's "objects" and the served
  // files in name order.
  std::sort(named.begin(), named.end());
  for (auto& [name, bytes] : named) s.asset_objects.push_back({name, bytes, sha1_hex(bytes)});
  // Each object is served by content at "/{first two hex digits}/{hash}", so a hash starting "3f"
  // lands under "/3f/". Duplicate hashes publish the same path twice with equal bytes.
  for (const AssetSpec& a : s.asset_objects)
    s.publish(s.assets, "assets", "/" + a.hash.substr(0, 2) + "/" + a.hash, a.bytes);

  // Modern gives "17" and Virtual gives "legacy"; every other form, MapToResources included, gives
  // "pre-1.6". The id also names the published file, e.g. "legacy.json".
  s.asset_index_id = o.assets == AssetsForm::Modern ? "17" : o.assets == AssetsForm::Virtual ? "legacy" : "pre-1.6";
  Writer w(Layout::Pretty);
  w.begin_object();
  if (o.assets == AssetsForm::MapToResources) {
    w.key("map_to_resources");
    w.boolean(true);
  }
  w.key("objects");
  w.begin_object();
  for (const AssetSpec& a : s.asset_objects) {
    w.key(a.name);
    w.begin_object();
    w.key("hash");
    w.string(a.hash);
    w.key("size");
    // With unknown_sizes every object is listed with size 0, while its served bytes stay the same.
    w.u64(o.unknown_sizes ? 0 : a.bytes.size());
    w.end_object();
  }
  w.end_object();
  if (o.assets == AssetsForm::Virtual) {
    w.key("virtual");
    w.boolean(true);
  }
  w.end_object();
  s.asset_index_bytes = w.take();
  // The index is published under "packages", keyed by its own SHA-1, so changing any object or
  // flag changes the index URL.
  s.asset_index = s.publish_by_hash(s.version_meta, "version-meta", "packages", s.asset_index_id + ".json",
                                    s.asset_index_bytes, kJson);
}

// Registers every library in the order the profile will list it: the plain jars, the lwjgl natives
// library, the optional second natives library, jopt-simple, then the options' extra libraries.
// Each jar is built, hashed and served before its JarRef is stored.
void build_libraries(World::State& s, const WorldOptions& o) {
  auto jar = [&](const std::string& coordinate, std::vector<ZipEntry> entries) {
    JarRef j;
    j.path = maven_path(coordinate);
    // An empty jar gets one text entry naming its coordinate, so different coordinates produce
    // different jar bytes.
    if (entries.empty()) entries.push_back({"fakeworld/" + j.path + ".txt", "A fake library: " + coordinate + "\n"});
    j.bytes = make_jar(entries);
    j.sha1 = sha1_hex(j.bytes);
    // The listed URL and the served path both come from the Maven path, so the artifact's path,
    // URL and served file agree.
    j.url = s.libraries.url("/" + j.path);
    s.publish(s.libraries, "libraries", "/" + j.path, j.bytes, "application/java-archive");
    return j;
  };
  auto plain = [&](const std::string& coordinate, OsRule r) {
    LibrarySpec l;
    l.name = coordinate;
    l.rule = r;
    l.artifact = jar(coordinate, {});
    s.libraries_list.push_back(std::move(l));
  };
  plain("com.mojang:logging:1.2.7", OsRule::Any);
  plain("org.lwjgl:lwjgl:3.3.3", OsRule::Any);
  plain("org.lwjgl:lwjgl:3.3.3:natives-linux", OsRule::LinuxOnly);
  plain("org.lwjgl:lwjgl:3.3.3:natives-windows", OsRule::WindowsOnly);
  plain("ca.weblite:java-objc-bridge:1.1", OsRule::OsxOnly);

  // The older natives form: a "natives" map naming per-system classifier jars.
  LibrarySpec natives;
  natives.name = "org.lwjgl.lwjgl:lwjgl-platform:2.9.4-nightly-20150209";
  natives.rule = OsRule::NotOsx;
  // Without the option this library has only classifier jars, and its "downloads" lacks an
  // "artifact" entry.
  if (o.natives_library_has_artifact) natives.artifact = jar(natives.name, {});
  const std::vector<std::pair<std::string, std::string>> native_files = {
      {"natives-linux", "liblwjgl64.so"}, {"natives-osx", "liblwjgl.dylib"}, {"natives-windows", "lwjgl64.dll"}};
  for (const auto& [classifier, file] : native_files)
    natives.classifiers[classifier] = jar(natives.name + ":" + classifier, {{file, filler("fake native " + file, 700)}});
  s.libraries_list.push_back(std::move(natives));
  if (o.second_natives_library) {
    // This library keeps the default rule Any and never gets an artifact. It is written with
    // classifiers only and no "rules" key.
    LibrarySpec second;
    second.name = "net.java.jinput:jinput-platform:2.0.5";
    const std::vector<std::pair<std::string, std::string>> second_files = {{"natives-linux", "libjinput-linux64.so"},
                                                                           {"natives-osx", "libjinput-osx.jnilib"},
                                                                           {"natives-windows", "jinput-dx8_64.dll"}};
    for (const auto& [classifier, file] : second_files)
      second.classifiers[classifier] = jar(second.name + ":" + classifier, {{file, filler("fake native " + file, 500)}});
    s.libraries_list.push_back(std::move(second));
  }

  plain("net.sf.jopt-simple:jopt-simple:5.0.4", OsRule::Any);
  // Numbers only the extra libraries given an explicit path, so the first becomes "/hostile/0.jar"
  // and the next "/hostile/1.jar".
  std::size_t hostile = 0;
  for (const WorldOptions::ExtraLibrary& extra : o.extra_libraries) {
    LibrarySpec l;
    l.name = extra.coordinate;
    if (extra.path.empty() && extra.bytes.empty()) {
      // With neither a path nor bytes, the library goes through the same jar helper as the
      // built-in ones.
      l.artifact = jar(extra.coordinate, {});
    } else {
      JarRef j;
      j.path = extra.path.empty() ? maven_path(extra.coordinate) : extra.path;
      j.bytes = extra.bytes.empty() ? make_jar({{"fakeworld/extra.txt", "A fake library: " + extra.coordinate + "\n"}})
                                    : extra.bytes;
      j.sha1 = sha1_hex(j.bytes);
      // An explicit path is listed as given but served under a numbered name, so the listed path
      // need not match the URL. A default path is served at its own Maven path.
      const std::string served = extra.path.empty() ? "/" + j.path : "/hostile/" + std::to_string(hostile++) + ".jar";
      j.url = s.libraries.url(served);
      s.publish(s.libraries, "libraries", served, j.bytes, "application/java-archive");
      l.artifact = std::move(j);
    }
    s.libraries_list.push_back(std::move(l));
  }
}

}  // namespace fakeworld
