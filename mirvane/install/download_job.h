// The files an install plans and fetches: a planned file (DownloadJob), what a file is
// (DownloadKind), and the SHA-1 test that decides whether a file already on disk is in place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/core/digest.h"
#include "mirvane/core/error.h"
#include "mirvane/net/download.h"
#include "platform/result.h"

namespace mirvane::install {

class GameEventEmitter;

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

// One planned file: what the download engine fetches (its address, where it goes, the SHA-1 and
// size it must have: none when the metadata gives an empty SHA-1 or a size of 0), what kind of
// file it is, and its name (an asset's name in its index, which the legacy copies use; otherwise
// the last part of its address or path). `spec.dest` is built with the checked join; an empty
// `spec.url` is never fetched.
struct DownloadJob {
  net::DownloadSpec spec;
  DownloadKind kind;
  std::string name;
};

// The expected SHA-1 of a metadata record as the engine takes it: none for an empty text.
inline std::optional<std::string> expected_sha1(std::string sha1) {
  if (sha1.empty()) return std::nullopt;
  return sha1;
}

// The expected size of a metadata record as the engine takes it: none for 0 (or less), which
// loader-made records and some servers give for a size they do not know.
inline std::optional<std::uint64_t> expected_size(std::int64_t size) {
  if (size > 0) return static_cast<std::uint64_t>(size);
  return std::nullopt;
}
inline std::optional<std::uint64_t> expected_size(std::uint64_t size) {
  if (size > 0) return size;
  return std::nullopt;
}

// Whether a computed SHA-1 matches an expected one: same length, same hexadecimal digits, case
// not regarded.
bool sha1_matches(std::string_view computed, std::string_view expected);

// The engine's chunk callback that sends "SingleDownloadProgress" for each piece; empty when
// nobody listens for it (or there is no emitter).
std::function<void(const net::ChunkProgress&)> single_download_progress(GameEventEmitter* emitter);

}  // namespace mirvane::install
