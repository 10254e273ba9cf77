// The modpack's checksum texts: CRC-32 (IEEE 802.3, as in ZIP and zlib) written as exactly eight
// lower-case hexadecimal digits, of bytes in memory or of a file's content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.h"
#include "platform/result.h"

namespace mirvane::modpack {

// CRC-32 of `bytes`.
std::uint32_t crc32_of(std::string_view bytes);

// The eight-digit text of a checksum: 0 gives "00000000", 0xABCDEF gives "00abcdef".
std::string crc32_text(std::uint32_t crc);

// crc32_text(crc32_of(bytes)).
std::string crc32_hex(std::string_view bytes);

// The checksum a manifest hash names, only when it is a text that some file can match: exactly
// eight lower-case hexadecimal digits. "ABCDEF01", "abc" and " 0000000" give none.
std::optional<std::uint32_t> parse_crc32_text(std::string_view text);

// The checksum text of a file's whole content, read in pieces (the file is never held whole);
// a failure to open or read is answered as that failure (a folder gives "Is a directory (os error 21)",
// a pipe or a device "not a regular file").
ostrel::Result<std::string, ostrel::IoError> file_crc32_hex(const std::filesystem::path& path);

}  // namespace mirvane::modpack
