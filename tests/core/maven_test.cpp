// Maven coordinates to repository paths, with every edge case of the field and '@' splitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirvane/core/maven.h"

namespace {

// The table pins down how a coordinate is split. Dots in the group become slashes. An '@' in the
// version field picks the extension, and only the first one counts ("@zip@tar" gives zip). A
// trailing '@' gives an empty extension. A fourth field becomes a "-classifier" on a jar, even
// after "@zip". Fields past the fourth are ignored, and empty group, artifact or classifier fields
// are kept as empty parts.
TEST(MavenNameToPath, Coordinates) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a:b:c", "a/b/c/b-c.jar"},
      {"alpha.beta:core:2.0", "alpha/beta/core/2.0/core-2.0.jar"},
      {"alpha.beta:core.api:2.0.1", "alpha/beta/core.api/2.0.1/core.api-2.0.1.jar"},
      {"alpha.beta:core:2.0@zip", "alpha/beta/core/2.0/core-2.0.zip"},
      {"alpha.beta:core:2.0:natives-windows", "alpha/beta/core/2.0/core-2.0-natives-windows.jar"},
      {"alpha.beta:core:2.0:data@txt", "alpha/beta/core/2.0/core-2.0-data.txt"},
      {"alpha.beta:core:2.0@zip:data", "alpha/beta/core/2.0/core-2.0-data.jar"},
      {"alpha.beta:core:2.0:data:more", "alpha/beta/core/2.0/core-2.0-data.jar"},
      {"alpha.beta:core:2.0@zip@tar", "alpha/beta/core/2.0/core-2.0.zip"},
      {"alpha.beta:core:2.0@", "alpha/beta/core/2.0/core-2.0."},
      {"alpha.beta:core:2.0:", "alpha/beta/core/2.0/core-2.0-.jar"},
      {":core:2.0", "/core/2.0/core-2.0.jar"},
      {"alpha.beta::2.0", "alpha/beta//2.0/-2.0.jar"},
      {"net.neoforged:neoforge:21.1.215:installer", "net/neoforged/neoforge/21.1.215/neoforge-21.1.215-installer.jar"},
  };
  for (const auto& [coordinate, path] : cases) {
    auto r = mirvane::maven_name_to_path(coordinate);
    ASSERT_TRUE(r.ok()) << coordinate;
    EXPECT_EQ(*r, path) << coordinate;
  }
}

// Fewer than three colon fields, the empty string included, fail as Parse. The whole coordinate is
// echoed in the message.
TEST(MavenNameToPath, FewerThanThreeFieldsFailToParse) {
  for (std::string coordinate : {"alpha.beta:core", "", "single"}) {
    auto r = mirvane::maven_name_to_path(coordinate);
    ASSERT_FALSE(r.ok()) << coordinate;
    EXPECT_EQ(r.error().kind(), mirvane::ErrorKind::Parse);
    EXPECT_EQ(r.error().display(), "Could not parse: Invalid artifact format: " + coordinate);
  }
}

}  // namespace
