// Launcher version texts and their order: dot-separated unsigned numbers.
#pragma once

#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mirvane::release {

// The parts of a version text, cut at every '.' (empty pieces included). A piece that is an
// optional single '+' and one or more ASCII digits worth at most 4294967295 is that number
// ("007" is 7); any other piece ("", "+", "-1", "3-beta", " 1", "4294967296") is 0.
std::vector<std::uint32_t> version_parts(std::string_view version);

// Compares a and b part by part, a missing part counting 0: 1.2.10 > 1.2.9, 1.2 == 1.2.0,
// 1.2.3-beta < 1.2.1.
std::strong_ordering compare_versions(std::string_view a, std::string_view b);

// The text without every leading lower-case 'v' ("vv1.0" gives "1.0"; "V1.0" stays).
std::string_view strip_version_prefix(std::string_view version);

}  // namespace mirvane::release
