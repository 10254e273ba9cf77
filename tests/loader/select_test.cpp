// Choosing a loader by name, and what each loader object answers before any merge.
#include <gtest/gtest.h>

#include "mirvane/install/config.h"
#include "mirvane/loader/select.h"

namespace {

using mirvane::loader::select_mod_loader;

// Each row either gives a loader, whose dynamic type name must contain the expected text and which
// must report the version passed in, or an error, whose text must equal the expected text exactly.
// The rows show that matching ignores letter case but not hyphens or a leading blank. An empty
// name still fails, with only the prefix left in the message.
TEST(SelectModLoader, NamesAndVersions) {
  struct Row {
    const char* name;
    std::string expected;  // the loader's type name, or the error text
  };
  const Row rows[] = {
      {"neoforge", "NeoForge"},
      {"NeoForge", "NeoForge"},
      {"NEOFORGE", "NeoForge"},
      {"forge", "Forge"},
      {"Fabric", "Fabric"},
      {"quilt", "Quilt"},
      {"neo-forge", "Unsupported mod loader: neo-forge"},
      {" neoforge", "Unsupported mod loader:  neoforge"},
      {"Vanilla", "Unsupported mod loader: Vanilla"},
      {"", "Unsupported mod loader: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto loader = select_mod_loader(row.name, "21.1.215");
    if (!loader) {
      EXPECT_EQ(loader.error(), row.expected);
      continue;
    }
    const auto& l = **loader;
    // typeid(...).name() is implementation-defined, so the check searches for the expected text
    // inside it rather than comparing whole strings.
    std::string type = typeid(l).name();
    EXPECT_NE(type.find(row.expected), std::string::npos) << type;
    EXPECT_EQ(l.version(), "21.1.215");
  }
}

// version_id joins the game version and the loader's version with a hyphen, so "1.21.1" and
// "21.1.215" give "1.21.1-21.1.215". The loader is moved out of the result into the config, which
// then owns it.
TEST(SelectModLoader, TheLaunchersVersionId) {
  mirvane::install::Config config;
  config.version = "1.21.1";
  auto loader = select_mod_loader("neoforge", "21.1.215");
  ASSERT_TRUE(loader);
  config.loader = std::move(*loader);
  EXPECT_EQ(config.version_id(), "1.21.1-21.1.215");
}

}  // namespace
