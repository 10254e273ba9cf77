#include "tests/fakeworld/neoforge_maven.h"

#include <algorithm>
#include <filesystem>

#include "mirvane/json/writer.h"

#ifndef FAKEWORLD_NEOFORGE_CLASSES
#define FAKEWORLD_NEOFORGE_CLASSES ""
#endif

namespace fakeworld {

namespace fs = std::filesystem;
using mirvane::json::Layout;
using mirvane::json::Writer;

namespace {

constexpr const char* kUniversal = "net.neoforged:neoforge:21.1.215:universal";
constexpr const char* kClientProcessor = NeoForgeMaven::kClientProcessor;
constexpr const char* kServerProcessor = NeoForgeMaven::kServerProcessor;
constexpr const char* kProcessorLib = NeoForgeMaven::kProcessorLibrary;
constexpr const char* kInstallerPath =
    "/releases/net/neoforged/neoforge/21.1.215/neoforge-21.1.215-installer.jar";


// The compiled classes whose path starts with `prefix`, as jar entries.
std::vector<ZipEntry> classes(const std::string& prefix) {
  std::vector<ZipEntry> out;
  const fs::path dir = FAKEWORLD_NEOFORGE_CLASSES;
  if (dir.empty() || !fs::is_directory(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().extension() != ".class") continue;
    std::string name = fs::relative(e.path(), dir).generic_string();
    if (name.rfind(prefix, 0) == 0) out.push_back({name, read_file(e.path())});
  }
  std::sort(out.begin(), out.end(), [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
  return out;
}

void data_entry(Writer& w, const char* key, const std::string& client, const std::string& server) {
  w.key(key);
  w.begin_object();
  w.key("client");
  w.string(client);
  w.key("server");
  w.string(server);
  w.end_object();
}

void strings(Writer& w, const char* key, const std::vector<std::string>& values) {
  w.key(key);
  w.begin_array();
  for (const auto& v : values) w.string(v);
  w.end_array();
}

}  // namespace

std::string NeoForgeMaven::client_data() { return "fake binary patches of the client, version 21.1.215\n"; }

bool NeoForgeMaven::java_programs_available() { return !classes("net/neoforged/fake/").empty(); }

std::string NeoForgeMaven::installer_url() const { return server_.url(kInstallerPath); }
std::string NeoForgeMaven::installer_sha1_url() const { return server_.url(std::string(kInstallerPath) + ".sha1"); }
std::string NeoForgeMaven::library_url(const std::string& coordinate) const {
  return server_.url("/releases/" + maven_path(coordinate));
}

std::vector<std::string> NeoForgeMaven::downloaded_libraries() const {
  return {kReplacingLibrary, kClientProcessor, kServerProcessor};
}
std::vector<std::string> NeoForgeMaven::embedded_libraries() const { return {kUniversal, kProcessorLib}; }

std::string NeoForgeMaven::library_bytes(const std::string& coordinate) const {
  auto it = jars_.find(coordinate);
  return it == jars_.end() ? std::string() : it->second;
}

void NeoForgeMaven::publish(const std::string& coordinate, const std::string& bytes) {
  jars_[coordinate] = bytes;
  server_.serve("/releases/" + maven_path(coordinate), bytes, "application/java-archive");
}

NeoForgeMaven::NeoForgeMaven() {
  // The jars.
  const std::string universal = make_jar(classes("net/neoforged/fake/launch/"), kMainClass);
  const std::string lib = make_jar(classes("net/neoforged/fake/lib/"));
  const std::string client_processor =
      make_jar(classes("net/neoforged/fake/processor/ClientProcessor"), "net.neoforged.fake.processor.ClientProcessor");
  const std::string server_processor =
      make_jar(classes("net/neoforged/fake/processor/ServerProcessor"), "net.neoforged.fake.processor.ServerProcessor");
  const std::string jopt = make_jar({{"joptsimple/README.txt", "A fake jopt-simple 5.0.5\n"}});
  const std::vector<std::pair<std::string, const std::string*>> jars = {
      {kUniversal, &universal},
      {kReplacingLibrary, &jopt},
      {kProcessorLib, &lib},
      {kClientProcessor, &client_processor},
      {kServerProcessor, &server_processor},
  };
  for (const auto& [coordinate, bytes] : jars) publish(coordinate, *bytes);

  auto library = [&](Writer& w, const std::string& coordinate, const std::string& bytes) {
    const std::string path = maven_path(coordinate);
    w.begin_object();
    w.key("name");
    w.string(coordinate);
    w.key("downloads");
    w.begin_object();
    w.key("artifact");
    w.begin_object();
    w.key("sha1");
    w.string(sha1_hex(bytes));
    w.key("size");
    w.u64(bytes.size());
    w.key("url");
    w.string(library_url(coordinate));
    w.key("path");
    w.string(path);
    w.end_object();
    w.end_object();
    w.end_object();
  };

  // version.json: the loader's launch profile.
  {
    Writer w(Layout::Pretty);
    w.begin_object();
    w.key("id");
    w.string("neoforge-21.1.215");
    w.key("time");
    w.string("2024-11-20T17:05:18.262611486");
    w.key("releaseTime");
    w.string("2024-11-20T17:05:18.262611486");
    w.key("type");
    w.string("release");
    w.key("mainClass");
    w.string(kMainClass);
    w.key("inheritsFrom");
    w.string(kGameVersion);
    w.key("arguments");
    w.begin_object();
    strings(w, "game", {"--fml.neoForgeVersion", kLoaderVersion, "--fml.mcVersion", kGameVersion, "--launchTarget",
                        "forgeclient"});
    strings(w, "jvm", {"-Dfake.patched=${library_directory}/" + std::string(kPatchedPath),
                       "-DlibraryDirectory=${library_directory}"});
    w.end_object();
    w.key("libraries");
    w.begin_array();
    library(w, kUniversal, universal);
    library(w, kReplacingLibrary, jopt);
    w.end_array();
    w.end_object();
    version_json_ = w.take();
  }

  // install_profile.json: variables, processors (server one first) and their libraries.
  {
    Writer w(Layout::Pretty);
    w.begin_object();
    w.key("spec");
    w.u64(1);
    w.key("profile");
    w.string("NeoForge");
    w.key("version");
    w.string("neoforge-21.1.215");
    w.key("minecraft");
    w.string(kGameVersion);
    w.key("json");
    w.string("/version.json");
    w.key("mirrorList");
    w.string("https://mirrors.example/neoforge");
    w.key("data");
    w.begin_object();
    data_entry(w, "BINPATCH", "/data/client.lzma", "/data/server.lzma");
    data_entry(w, "PATCHED", "[net.neoforged:neoforge:21.1.215:client]", "[net.neoforged:neoforge:21.1.215:server]");
    data_entry(w, "MCP_VERSION", "'1.21.1-20240808.144430'", "'1.21.1-20240808.144430'");
    w.end_object();
    w.key("processors");
    w.begin_array();
    w.begin_object();
    strings(w, "sides", {"server"});
    w.key("jar");
    w.string(kServerProcessor);
    strings(w, "classpath", {kProcessorLib});
    strings(w, "args", {"--task", "EXTRACT_SERVER", "--input", "{MINECRAFT_JAR}"});
    w.end_object();
    w.begin_object();
    strings(w, "sides", {"client"});
    w.key("jar");
    w.string(kClientProcessor);
    strings(w, "classpath", {kProcessorLib});
    strings(w, "args", {"--side", "{SIDE}", "--data", "{BINPATCH}", "--minecraft", "{MINECRAFT_JAR}", "--mcp",
                        "{MCP_VERSION}", "--output", "{PATCHED}", "--root", "{ROOT}"});
    w.key("outputs");
    w.begin_object();
    w.key("{PATCHED}");
    w.string("'unchecked'");
    w.end_object();
    w.end_object();
    w.end_array();
    w.key("libraries");
    w.begin_array();
    library(w, kProcessorLib, lib);
    library(w, kClientProcessor, client_processor);
    library(w, kServerProcessor, server_processor);
    w.end_array();
    w.end_object();
    install_profile_ = w.take();
  }

  // The installer: documents, data files and the maven/ tree.
  installer_ = make_jar({
      {"install_profile.json", install_profile_},
      {"version.json", version_json_},
      {"data/", ""},
      {"data/client.lzma", client_data()},
      {"data/server.lzma", "fake binary patches of the server\n"},
      {"maven/", ""},
      {"maven/" + maven_path(kUniversal), universal},
      {"maven/" + maven_path(kProcessorLib), lib},
  });
  server_.serve(kInstallerPath, installer_, "application/java-archive");
  server_.serve(std::string(kInstallerPath) + ".sha1", sha1_hex(installer_) + "  neoforge-21.1.215-installer.jar\n",
                "text/plain");
}

namespace {

class NeoForgeService : public Service {
 public:
  std::vector<std::pair<std::string, std::string>> variables() const override {
    return {{"OSTREL_NEOFORGE_MAVEN_URL", maven.base_url()}};
  }
  NeoForgeMaven maven;
};

}  // namespace

std::unique_ptr<Service> start_neoforge_service(ServiceContext&) { return std::make_unique<NeoForgeService>(); }

}  // namespace fakeworld
