#include "platform/utf8.h"

#include <cstdint>
#include <cstring>

namespace ostrel {

namespace {

// Length of the well-formed multi-byte sequence starting at `s` (lead byte 0x80 or above), or 0
// when it is ill-formed; in that case `bad_len` is the length of the maximal subpart to replace
// (at least 1).
size_t sequence_length(const unsigned char* s, const unsigned char* end, size_t& bad_len) {
  const unsigned char c = s[0];
  bad_len = 1;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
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
  const size_t avail = static_cast<size_t>(end - s);
  for (size_t i = 1; i <= need; ++i) {
    if (i >= avail) return 0;
    const unsigned char x = s[i];
    if (x < (i == 1 ? lo : 0x80) || x > (i == 1 ? hi : 0xBF)) return 0;
    bad_len = i + 1;
  }
  return need + 1;
}

// Skips the ASCII bytes at `s`, eight at a time while it can.
const unsigned char* skip_ascii(const unsigned char* s, const unsigned char* end) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  while (end - s >= 8) {
    std::uint64_t word;
    std::memcpy(&word, s, sizeof word);
    if (word & kHighBits) break;
    s += 8;
  }
  while (s < end && *s < 0x80) ++s;
  return s;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = s + bytes.size();
  for (;;) {
    s = skip_ascii(s, end);
    if (s == end) return true;
    size_t bad;
    const size_t n = sequence_length(s, end, bad);
    if (n == 0) return false;
    s += n;
  }
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = begin + bytes.size();
  const auto* s = begin;
  for (;;) {
    const auto* run = s;
    s = skip_ascii(s, end);
    out.append(bytes.data() + (run - begin), static_cast<size_t>(s - run));
    if (s == end) return out;
    size_t bad;
    const size_t n = sequence_length(s, end, bad);
    if (n == 0) {
      append_utf8(out, 0xFFFD);
      // Skip the maximal subpart: the valid beginning of a sequence that breaks off.
      s += bad;
    } else {
      out.append(bytes.data() + (s - begin), n);
      s += n;
    }
  }
}

char32_t next_code_point(std::string_view bytes, size_t& pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
  const auto* end = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size();
  if (*s < 0x80) {
    ++pos;
    return *s;
  }
  size_t bad;
  const size_t n = sequence_length(s, end, bad);
  if (n == 0) {
    pos += bad;
    return 0xFFFD;
  }
  char32_t cp = s[0] & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (s[i] & 0x3F);
  pos += n;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace ostrel
