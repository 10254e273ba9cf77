#include "platform/utf8.h"

#include <cstdint>

namespace ostrel {

namespace {

// Length of the well-formed sequence at the start of `s`, or 0 when it is ill-formed; in that
// case `bad_len` is the length of the maximal subpart to replace (at least 1).
size_t sequence_length(std::string_view s, size_t& bad_len) {
  const auto b = [&](size_t i) { return static_cast<std::uint8_t>(s[i]); };
  std::uint8_t c = b(0);
  bad_len = 1;
  if (c < 0x80) return 1;
  size_t need;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i <= need; ++i) {
    if (i >= s.size()) return 0;
    std::uint8_t x = b(i);
    std::uint8_t l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xBF;
    if (x < l || x > h) return 0;
    bad_len = i + 1;
  }
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t bad;
    size_t n = sequence_length(bytes.substr(i), bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    size_t bad;
    size_t n = sequence_length(bytes.substr(i), bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Skip the maximal subpart: the valid beginning of a sequence that breaks off.
      i += bad;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace ostrel
