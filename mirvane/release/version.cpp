/*
 * Splits version texts at dots into 32-bit numbers and compares them part by part, a missing part
 * counting 0.
 */
#include "mirvane/release/version.h"

#include <algorithm>

namespace mirvane::release {

namespace {

std::uint32_t piece_value(std::string_view piece) {
  // Only one '+' is dropped; "+" alone becomes empty and gives 0.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit so the 64-bit sum never wraps: "4294967296" passes the limit on its
    // last digit and gives 0.
    if (v > 0xFFFFFFFFull) return 0;
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::vector<std::uint32_t> version_parts(std::string_view version) {
  std::vector<std::uint32_t> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = version.find('.', start);
    // At the last piece npos takes the rest of the text: "1..2" gives 1, 0, 2 and "" gives a
    // single 0.
    parts.push_back(piece_value(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

std::strong_ordering compare_versions(std::string_view a, std::string_view b) {
  const auto pa = version_parts(a);
  const auto pb = version_parts(b);
  const std::size_t n = std::max(pa.size(), pb.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t x = i < pa.size() ? pa[i] : 0;
    const std::uint32_t y = i < pb.size() ? pb[i] : 0;
    // The first differing part decides: 1.2.10 against 1.2.9 stops at 10 > 9.
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

std::string_view strip_version_prefix(std::string_view version) {
  while (!version.empty() && version.front() == 'v') version.remove_prefix(1);
  return version;
}

}  // namespace mirvane::release
