// Real upstream metadata documents read as value trees and skipped as unknown members.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mirvane/json/json.h"
#include "mirvane/metadata/natives.h"

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UpstreamDocuments, ParseWriteAndSkip) {
  const std::filesystem::path root = OSTREL_UPSTREAM_FIXTURES;
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no upstream fixtures at " << root;
  int seen = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".json") continue;
    ++seen;
    const std::string bytes = slurp(e.path());
    auto v = mirvane::json::parse_value_bytes(bytes);
    ASSERT_TRUE(v.ok()) << e.path() << ": " << v.error().display();
    // The compact form reads back to the same tree.
    const std::string compact = mirvane::json::write_json(*v);
    auto again = mirvane::json::parse_value_text(compact);
    ASSERT_TRUE(again.ok()) << e.path();
    EXPECT_TRUE(*again == *v) << e.path();
    // The whole document as the value of an unknown key is skipped.
    auto x = mirvane::json::parse_json<mirvane::metadata::version_json::Extract>(
        "{\"doc\":" + bytes + ",\"exclude\":[]}");
    EXPECT_TRUE(x.ok()) << e.path() << ": " << (x ? "" : x.error().display());
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
