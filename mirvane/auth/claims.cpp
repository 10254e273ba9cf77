/*
 * Decodes a token's payload segment into the xuid and exp claims through three checks in order:
 * strict base64 after the base64url letters are mapped and '=' padding is added, UTF-8
 * well-formedness, and then the JSON record reader. Each stage has its own error kind, and its
 * messages carry offsets and byte values, never token text. The base64 decoder reads whole quads
 * directly and handles the last quad separately, checking its padding and zero trailing bits
 * there.
 */
#include "mirvane/auth/claims.h"

#include <array>

#include "mirvane/json/record.h"

namespace mirvane::auth {

// Both claims are required, so a payload lacking xuid or exp fails in the JSON reader.
MIRVANE_JSON_RECORD_DEFINE(MCJWTDecoded, "MCJWTDecoded",
                           required("xuid", &MCJWTDecoded::xuid),
                           required("exp", &MCJWTDecoded::exp))

namespace {

constexpr std::uint8_t kInvalid = 0xFF;

// Maps each byte of the standard alphabet to its 6-bit value and every other byte, '=' included,
// to kInvalid; '=' is handled only by the decoder's tail loop.
constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kInvalid;
  for (int i = 0; i < 26; ++i) {
    t['A' + i] = static_cast<std::uint8_t>(i);
    t['a' + i] = static_cast<std::uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::uint8_t>(52 + i);
  t['+'] = 62;
  t['/'] = 63;
  return t;
}
constexpr auto kDecode = make_decode_table();

MirvaneError base64_error(std::string text) { return MirvaneError(ErrorKind::Base64, std::move(text)); }
MirvaneError invalid_symbol(std::size_t offset, unsigned char byte) {
  return base64_error("Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".");
}

// Standard base64 with canonical '=' padding and zero trailing bits. Every quad but the last
// must hold four alphabet symbols; the last may end in padding after two or three symbols.
ostrel::Result<std::string, MirvaneError> decode_base64_standard(std::string_view in) {
  std::string out;
  out.reserve(in.size() / 4 * 3);
  // For 8 characters last is 4; for 4 or fewer it is 0, so short input goes straight to the tail
  // loop.
  const std::size_t last = in.size() >= 4 ? (in.size() - 1) / 4 * 4 : 0;  // start of the last (partial) quad
  for (std::size_t q = 0; q < last; q += 4) {
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const auto c = static_cast<unsigned char>(in[q + k]);
      if (kDecode[c] == kInvalid) return ostrel::fail(invalid_symbol(q + k, c));
      n = (n << 6) | kDecode[c];
    }
    out += static_cast<char>(n >> 16);
    out += static_cast<char>((n >> 8) & 0xFF);
    out += static_cast<char>(n & 0xFF);
  }

  std::size_t morsels = 0, padding = 0, first_padding = 0;
  std::array<std::uint8_t, 4> m{};
  unsigned char last_symbol = 0;
  // A '=' is rejected in the first two places of the quad, and any symbol after a '=' fails at the
  // first padding's offset.
  for (std::size_t i = last; i < in.size(); ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    const std::size_t at = i - last;
    if (c == '=') {
      if (at < 2) return ostrel::fail(invalid_symbol(i, c));
      if (padding == 0) first_padding = i;
      ++padding;
      continue;
    }
    if (padding > 0) return ostrel::fail(invalid_symbol(first_padding, '='));
    if (kDecode[c] == kInvalid) return ostrel::fail(invalid_symbol(i, c));
    if (morsels == 4) return ostrel::fail(invalid_symbol(i, c));  // cannot happen: a quad has four
    m[morsels++] = kDecode[c];
    last_symbol = c;
  }
  // A nonempty last quad needs two symbols to make a byte; empty input skips this check and
  // decodes to an empty string.
  if (!in.empty() && morsels < 2) {
    return ostrel::fail(base64_error("Invalid input length: " + std::to_string(last + morsels)));
  }
  if ((padding + morsels) % 4 != 0) return ostrel::fail(base64_error("Invalid padding"));
  const std::size_t bytes = morsels * 6 / 8;
  // The symbols are packed from bit 31 down, so decoded bytes fill the top of n and the mask
  // covers the bits below them. For example, "QQ==" packs to 0x41000000 under the mask 0x00FFFFFF
  // and gives the byte 0x41, while "QR==" leaves a set bit under the mask and fails.
  const std::uint32_t n = (std::uint32_t{m[0]} << 26) | (std::uint32_t{m[1]} << 20) | (std::uint32_t{m[2]} << 14) |
                          (std::uint32_t{m[3]} << 8);
  const std::uint32_t mask = bytes >= 4 ? 0 : (~std::uint32_t{0} >> (bytes * 8));
  if ((n & mask) != 0) {
    return ostrel::fail(base64_error("Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
                                     std::to_string(last + morsels - 1) + "."));
  }
  for (std::size_t k = 0; k < bytes; ++k) out += static_cast<char>((n >> (24 - 8 * k)) & 0xFF);
  return out;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// Padding is added up to the next multiple of four without looking at the content, so a
// five-character segment gets three '=' and fails on the first of them.
ostrel::Result<std::string, MirvaneError> normalize_base64url(std::string_view segment) {
  std::string s(segment);
  for (char& c : s) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (s.size() % 4 != 0) s += '=';
  return decode_base64_standard(s);
}

std::optional<std::string> utf8_error_text(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  // Both lambdas read i by reference, so each message names the index of the lead byte being
  // checked.
  auto invalid = [&](std::size_t len) {
    return "invalid utf-8 sequence of " + std::to_string(len) + " bytes from index " + std::to_string(i);
  };
  auto incomplete = [&] { return "incomplete utf-8 byte sequence from index " + std::to_string(i); };
  while (i < n) {
    const unsigned char c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t width = 0;
    if (c >= 0xC2 && c <= 0xDF) width = 2;
    else if (c >= 0xE0 && c <= 0xEF) width = 3;
    else if (c >= 0xF0 && c <= 0xF4) width = 4;
    if (width == 0) return invalid(1);
    if (i + 1 >= n) return incomplete();
    const unsigned char c1 = b[i + 1];
    bool second_ok = false;
    if (width == 2) {
      second_ok = is_continuation(c1);
    } else if (width == 3) {
      // These second-byte ranges reject overlong forms, UTF-16 surrogates and code points above
      // U+10FFFF.
      second_ok = (c == 0xE0 && c1 >= 0xA0 && c1 <= 0xBF) || (c >= 0xE1 && c <= 0xEC && is_continuation(c1)) ||
                  (c == 0xED && c1 >= 0x80 && c1 <= 0x9F) || (c >= 0xEE && is_continuation(c1));
    } else {
      second_ok = (c == 0xF0 && c1 >= 0x90 && c1 <= 0xBF) || (c >= 0xF1 && c <= 0xF3 && is_continuation(c1)) ||
                  (c == 0xF4 && c1 >= 0x80 && c1 <= 0x8F);
    }
    if (!second_ok) return invalid(1);
    for (std::size_t k = 2; k < width; ++k) {
      if (i + k >= n) return incomplete();
      // A bad third or fourth byte reports the k bytes read so far as the invalid sequence; a
      // missing one reports an incomplete sequence.
      if (!is_continuation(b[i + k])) return invalid(k);
    }
    i += width;
  }
  return std::nullopt;
}

json::JsonResult<MCJWTDecoded> parse_jwt_claims(std::string_view text) { return json::parse_json_text<MCJWTDecoded>(text); }

ostrel::Result<MCJWTDecoded, MirvaneError> decode_access_token_claims(std::string_view token) {
  const auto first = token.find('.');
  if (first == std::string_view::npos) {
    return ostrel::fail(MirvaneError(ErrorKind::MalformedToken, "the token has no '.' separator"));
  }
  // The payload runs from after the first '.' up to the next '.', or to the end when there is
  // none; a token ending at its only '.' yields an empty segment.
  std::string_view segment = token.substr(first + 1);
  segment = segment.substr(0, segment.find('.'));
  auto bytes = normalize_base64url(segment);
  if (!bytes) return ostrel::fail(std::move(bytes.error()));
  if (auto bad = utf8_error_text(*bytes)) return ostrel::fail(MirvaneError(ErrorKind::FromUTF8, std::move(*bad)));
  auto claims = parse_jwt_claims(*bytes);
  if (!claims) return ostrel::fail(MirvaneError::json(claims.error().display()));
  return std::move(*claims);
}

}  // namespace mirvane::auth
