// The launch configuration: version id and the paths derived from it.
#include <gtest/gtest.h>

#include "mirvane/install/config.h"
#include "support.h"

namespace {

using mirvane::install::Config;
using install_test::TestLoader;
namespace fs = std::filesystem;

// Builds a Config rooted at /r/meta for 1.21.1, with an optional version name and an optional
// TestLoader at 21.1.215.
Config make(std::optional<std::string> version_name, bool with_loader) {
  Config c;
  c.root_dir = "/r/meta";
  c.version = "1.21.1";
  c.version_name = std::move(version_name);
  if (with_loader) c.loader = std::make_unique<TestLoader>("21.1.215");
  return c;
}

// The id is the version name when one is set; otherwise, with a loader, it is version and loader
// version joined by a dash ("1.21.1" and "21.1.215" give "1.21.1-21.1.215"); otherwise it is just
// the version. The version directory and both file names follow from the id.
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

// Without runtime_dir the runtimes folder is root_dir/runtimes; once runtime_dir is set, that path
// is returned as it stands.
TEST(Config, RuntimesDir) {
  Config config = make(std::nullopt, true);
  EXPECT_EQ(config.runtimes_dir(), fs::path("/r/meta/runtimes"));
  config.runtime_dir = fs::path("/r/meta/java_versions/default/bin");
  EXPECT_EQ(config.runtimes_dir(), fs::path("/r/meta/java_versions/default/bin"));
}

}  // namespace
