// The files an install plans and fetches: a planned file (DownloadJob), a download still to do
// (DownloadTask), what a file is (DownloadKind), and the SHA-1 test that decides whether a file
// already on disk is in place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane::install {

struct DownloadKind {
  enum class Type : std::uint8_t { Asset, Library, Java, Custom };
  Type type = Type::Custom;
  // Asset only: the flags of the asset index the object comes from (false when it has none).
  bool virtual_ = false;
  bool map_to_resources = false;

  static DownloadKind asset(bool virtual_flag, bool map_to_resources) {
    return {Type::Asset, virtual_flag, map_to_resources};
  }
  static DownloadKind library() { return {Type::Library}; }
  static DownloadKind java() { return {Type::Java}; }
  static DownloadKind custom() { return {Type::Custom}; }

  friend bool operator==(const DownloadKind&, const DownloadKind&) = default;
};

// "Asset", "Library", "Java" or "Custom".
std::string_view download_kind_name(const DownloadKind& kind);

// One planned file.
struct DownloadJob {
  std::string name;             // an asset's name in its index; otherwise the last part of its address or path
  std::string sha1;             // the expected SHA-1 (hexadecimal); may be empty
  std::string url;              // may be empty (never fetched then)
  std::filesystem::path path;   // where it goes; built with the checked join
  DownloadKind kind;
  std::optional<std::uint64_t> size;  // the expected size, when the metadata gives a usable one

  friend bool operator==(const DownloadJob&, const DownloadJob&) = default;
};

// One download still to do; the engine checks `sha1` (when not empty) and `size` before the
// file is renamed into place.
struct DownloadTask {
  std::string url;
  std::filesystem::path path;
  DownloadKind kind;
  std::string sha1;
  std::optional<std::uint64_t> size;

  friend bool operator==(const DownloadTask&, const DownloadTask&) = default;
};

// The SHA-1 of a file's content as 40 lowercase hexadecimal digits, read in pieces; IO with the
// system's text when it cannot be opened or read.
ostrel::Result<std::string, MirvaneError> file_sha1(const std::filesystem::path& path);

// Whether a computed SHA-1 matches an expected one: same length, same hexadecimal digits, case
// not regarded.
bool sha1_matches(std::string_view computed, std::string_view expected);

}  // namespace mirvane::install
