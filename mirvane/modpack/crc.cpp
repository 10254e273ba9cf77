#include "mirvane/modpack/crc.h"

#include <zlib.h>

#include <climits>
#include <memory>
#include <span>

#include "platform/fs.h"

namespace mirvane::modpack {

namespace {

// zlib takes lengths as uInt; feed big inputs in pieces.
std::uint32_t crc_update(std::uint32_t crc, const char* data, std::size_t size) {
  uLong c = crc;
  while (size > 0) {
    const uInt n = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
    c = ::crc32(c, reinterpret_cast<const Bytef*>(data), n);
    data += n;
    size -= n;
  }
  return static_cast<std::uint32_t>(c);
}

constexpr std::size_t kReadPiece = std::size_t{1} << 20;

}  // namespace

std::uint32_t crc32_of(std::string_view bytes) { return crc_update(0, bytes.data(), bytes.size()); }

std::string crc32_text(std::uint32_t crc) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[crc & 0xF];
    crc >>= 4;
  }
  return out;
}

std::string crc32_hex(std::string_view bytes) { return crc32_text(crc32_of(bytes)); }

std::optional<std::uint32_t> parse_crc32_text(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : text) {
    std::uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    v = (v << 4) | d;
  }
  return v;
}

ostrel::Result<std::string, ostrel::IoError> file_crc32_hex(const std::filesystem::path& path) {
  // One buffer per thread, made once: verification hashes thousands of files on each thread.
  thread_local std::unique_ptr<char[]> buffer(new char[kReadPiece]);
  std::uint32_t crc = 0;
  auto read = ostrel::read_file_pieces(path, std::span<char>(buffer.get(), kReadPiece), [&](std::string_view piece) {
    crc = crc_update(crc, piece.data(), piece.size());
  });
  if (!read) return ostrel::fail(std::move(read).error());
  return crc32_text(crc);
}

}  // namespace mirvane::modpack
