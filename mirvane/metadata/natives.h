// Native-library records of a version profile's library: Natives (classifier per operating
// system) and Extract (archive paths to leave out when unpacking).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/json/json.h"

namespace mirvane::metadata::version_json {

// Record "Natives": five optional strings, left out when absent.
struct Natives {
  std::optional<std::string> linux;        // "linux"
  std::optional<std::string> linux_arm64;  // "linux-arm64"
  std::optional<std::string> linux_arm32;  // "linux-arm32"
  std::optional<std::string> osx;          // "osx"
  std::optional<std::string> windows;      // "windows"

  friend bool operator==(const Natives&, const Natives&) = default;
};
MIRVANE_JSON_RECORD(Natives)

// Record "Extract": one required list of strings.
struct Extract {
  std::vector<std::string> exclude;  // "exclude"

  friend bool operator==(const Extract&, const Extract&) = default;
};
MIRVANE_JSON_RECORD(Extract)

// Member index of a Natives key: "linux" 0, "linux-arm64" 1, "linux-arm32" 2, "osx" 3,
// "windows" 4; any other key 5 (its value is skipped).
std::size_t natives_field_key(std::string_view key);

// Readers at the reader's position (object or array form) and compact writers.
inline bool deserialize_natives(json::Reader& r, Natives& out) { return json_read(r, out); }
inline bool deserialize_extract(json::Reader& r, Extract& out) { return json_read(r, out); }
inline std::string serialize_natives(const Natives& v) { return json::write_json(v); }
inline std::string serialize_extract(const Extract& v) { return json::write_json(v); }

}  // namespace mirvane::metadata::version_json
