/*
 * Names download kinds and compares SHA-1 texts without regard to letter case.
 */
#include "mirvane/install/download_job.h"

namespace mirvane::install {

std::string_view download_kind_name(const DownloadKind& kind) {
  switch (kind.type) {
    case DownloadKind::Type::Asset: return "Asset";
    case DownloadKind::Type::Library: return "Library";
    case DownloadKind::Type::Java: return "Java";
    case DownloadKind::Type::Custom: return "Custom";
  }
  // Reached only for a type value outside the enumerators.
  return "Custom";
}

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool sha1_matches(std::string_view computed, std::string_view expected) {
  // Lengths are checked first so the loop can index both views; only ASCII capitals are folded, so
  // "AB" matches "ab".
  if (computed.size() != expected.size()) return false;
  for (std::size_t i = 0; i < computed.size(); ++i) {
    if (lower(computed[i]) != lower(expected[i])) return false;
  }
  return true;
}

}  // namespace mirvane::install
