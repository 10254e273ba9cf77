/*
 * Computes CRC-32 checksums and their eight-digit hex texts, of bytes in memory or of a file read
 * in 1 MiB pieces through one reused buffer per thread.
 */
#include "mirvane/modpack/crc.h"

#include <memory>
#include <span>

#include "mirvane/core/digest.h"
#include "platform/fs.h"

namespace mirvane::modpack {

namespace {

constexpr std::size_t kReadPiece = std::size_t{1} << 20;

}  // namespace

// 0 is the starting value passed to crc32_update, as file_crc32_hex also starts from it.
std::uint32_t crc32_of(std::string_view bytes) { return crc32_update(0, bytes); }

std::string crc32_text(std::uint32_t crc) { return mirvane::crc32_text(crc); }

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
    // Each digit shifts in four bits: "0000000a" gives 10, "000000ff" gives 255.
    v = (v << 4) | d;
  }
  return v;
}

ostrel::Result<std::string, ostrel::IoError> file_crc32_hex(const std::filesystem::path& path) {
  // One buffer per thread, made once: verification hashes thousands of files on each thread.
  thread_local std::unique_ptr<char[]> buffer(new char[kReadPiece]);
  std::uint32_t crc = 0;
  // Each piece extends the running checksum, so the result equals crc32_of over the whole content.
  auto read = ostrel::read_file_pieces(path, std::span<char>(buffer.get(), kReadPiece), [&](std::string_view piece) {
    crc = crc32_update(crc, piece);
  });
  if (!read) return ostrel::fail(std::move(read).error());
  return crc32_text(crc);
}

}  // namespace mirvane::modpack
