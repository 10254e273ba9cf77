// Version texts: their parts, their order and the stripping of leading 'v's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirvane/release/version.h"

namespace {

using namespace mirvane::release;

// Each '.'-separated part is read as an unsigned 32-bit decimal, and a part that fails becomes 0
// rather than an error. Failing parts include an empty part, a second '+', a '-', spaces, trailing
// letters as in "3-beta", and values above 4294967295. A single leading '+' and leading zeros are
// accepted.
TEST(VersionParts, Table) {
  struct C {
    std::string text;
    std::vector<std::uint32_t> parts;
  };
  const std::vector<C> cases = {
      {"1.2.3", {1, 2, 3}},
      {"", {0}},
      {"1..2", {1, 0, 2}},
      {".1.", {0, 1, 0}},
      {"+1.+02", {1, 2}},
      {"++1", {0}},
      {"+", {0}},
      {"-1.2", {0, 2}},
      {"3-beta.4", {0, 4}},
      {" 1.2 ", {0, 0}},
      {"007.4294967295.4294967296", {7, 4294967295u, 0}},
      {"99999999999999999999999", {0}},
      {"\xd9\xa1.2", {0, 2}},  // a non-ASCII digit
  };
  for (const auto& c : cases) EXPECT_EQ(version_parts(c.text), c.parts) << c.text;
}

// Parts are compared left to right, and a missing part counts as 0, so "1.2" equals "1.2.0".
// "4294967296" equals "0" because an overflowing part reads as 0.
TEST(CompareVersions, Table) {
  struct C {
    std::string a, b;
    int order;  // -1 less, 0 equal, 1 greater
  };
  const std::vector<C> cases = {
      {"1.2.10", "1.2.9", 1}, {"1.2", "1.2.0", 0},        {"1.0.0", "1.0", 0},     {"1.2.3-beta", "1.2.1", -1},
      {"0.8.4", "0.8.3", 1},  {"0.8.3", "0.8.3", 0},      {"V1.0", "0.1", -1},     {"release-2.0", "1.0", -1},
      {"2", "1.99.99", 1},    {"1.0.0.1", "1.0", 1},      {"", "0.0.0", 0},        {"1.+1", "1.1", 0},
      {"01.002", "1.2", 0},   {"4294967295", "4294967294", 1}, {"4294967296", "0", 0},
  };
  // Maps a strong_ordering to -1, 0 or 1, so the table can hold plain ints.
  auto sign = [](std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(compare_versions(c.a, c.b)), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the order, so each row also checks that the comparison is
    // antisymmetric.
    EXPECT_EQ(sign(compare_versions(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
  }
}

// Every leading lowercase 'v' is removed, and removal stops at the first other character. An
// uppercase 'V' stops it at once, and "vvv" leaves an empty string.
TEST(StripVersionPrefix, OnlyLowerCaseVs) {
  EXPECT_EQ(strip_version_prefix("v0.8.4"), "0.8.4");
  EXPECT_EQ(strip_version_prefix("vv1.0"), "1.0");
  EXPECT_EQ(strip_version_prefix("V1.0"), "V1.0");
  EXPECT_EQ(strip_version_prefix("vVv1"), "Vv1");
  EXPECT_EQ(strip_version_prefix("vvv"), "");
  EXPECT_EQ(strip_version_prefix("1.0v"), "1.0v");
}

}  // namespace
