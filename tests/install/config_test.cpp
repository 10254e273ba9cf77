// The launch configuration: version id, the paths derived from it, the loader-free copy.
#include <gtest/gtest.h>

#include "mirvane/install/config.h"
#include "mirvane/net/http.h"
#include "support.h"

namespace {

using mirvane::install::Config;
using install_test::TestLoader;
namespace fs = std::filesystem;

Config make(std::optional<std::string> version_name, bool with_loader) {
  Config c;
  c.root_dir = "/r/meta";
  c.version = "1.21.1";
  c.version_name = std::move(version_name);
  if (with_loader) c.loader = std::make_unique<TestLoader>("21.1.215");
  return c;
}

TEST(Config, VersionIdAndPaths) {
  struct Case {
    const char* what;
    std::optional<std::string> version_name;
    bool loader;
    std::string id;
  } cases[] = {
      {"loader", std::nullopt, true, "1.21.1-21.1.215"},
      {"no loader", std::nullopt, false, "1.21.1"},
      {"name wins over the loader", "custom", true, "custom"},
      {"name without loader", "custom", false, "custom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Config config = make(c.version_name, c.loader);
    EXPECT_EQ(config.version_id(), c.id);
    EXPECT_EQ(config.version_dir(), fs::path("/r/meta/versions") / c.id);
    EXPECT_EQ(config.client_jar_path(), fs::path("/r/meta/versions") / c.id / (c.id + ".jar"));
    EXPECT_EQ(config.version_json_path(), fs::path("/r/meta/versions") / c.id / (c.id + ".json"));
  }
}

TEST(Config, RuntimesDir) {
  Config config = make(std::nullopt, true);
  EXPECT_EQ(config.runtimes_dir(), fs::path("/r/meta/runtimes"));
  config.runtime_dir = fs::path("/r/meta/java_versions/default/bin");
  EXPECT_EQ(config.runtimes_dir(), fs::path("/r/meta/java_versions/default/bin"));
}

TEST(Config, WithoutLoaderCopiesEverythingButTheLoader) {
  Config config = make(std::nullopt, true);
  config.auth.value = mirvane::install::AuthMethod::Microsoft{"Steve", "x1", "u1", "token"};
  config.instance = mirvane::install::InstanceProfile{"", "/r/instances/OstrelInstance"};
  config.runtime_dir = fs::path("/r/rt");
  config.extra_jvm_args = {"-Da=b"};
  config.extra_game_args = {"--demo"};
  config.memory = mirvane::install::Memory{mirvane::install::Memory::Gigabytes{4}};
  config.endpoints.assets = "http://127.0.0.1:1";
  config.host = ostrel::windows_platform();

  Config copy = config.without_loader();
  EXPECT_EQ(copy.loader, nullptr);
  EXPECT_EQ(copy.client, nullptr);
  EXPECT_EQ(copy.root_dir, config.root_dir);
  EXPECT_EQ(copy.version, config.version);
  EXPECT_EQ(copy.auth, config.auth);
  EXPECT_EQ(copy.instance, config.instance);
  EXPECT_EQ(copy.runtime_dir, config.runtime_dir);
  EXPECT_EQ(copy.extra_jvm_args, config.extra_jvm_args);
  EXPECT_EQ(copy.extra_game_args, config.extra_game_args);
  EXPECT_EQ(copy.memory, config.memory);
  EXPECT_EQ(copy.endpoints.assets, "http://127.0.0.1:1");
  EXPECT_EQ(copy.host.runtime_key, "windows-x64");
  // Without the loader the copy's version id is the game version.
  EXPECT_EQ(copy.version_id(), "1.21.1");

  config.client = mirvane::net::Client::create();
  Config shared = config.without_loader();
  EXPECT_EQ(shared.client.get(), config.client.get());
}

}  // namespace
