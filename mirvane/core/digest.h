// Checksums of the launcher's files: streaming SHA-1 and CRC-32 (IEEE 802.3, as in ZIP and
// zlib), their lower-case hexadecimal texts, and the SHA-1 of a file read in pieces.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane {

// A SHA-1 fed piece by piece.
class Sha1 {
 public:
  // A fresh hash; IO "SHA-1 is not available" when the crypto library cannot make one.
  static ostrel::Result<Sha1, MirvaneError> create();

  Sha1(Sha1&&) noexcept;
  Sha1& operator=(Sha1&&) noexcept;
  ~Sha1();

  void update(std::string_view bytes);
  // The digest of every byte given so far as 40 lower-case hexadecimal digits. Ends the hash:
  // call it once.
  std::string hex();

 private:
  struct Context;
  explicit Sha1(std::unique_ptr<Context> context);
  std::unique_ptr<Context> context_;
};

// The CRC-32 of `bytes` continued from `crc` (0 to start). Any length: inputs beyond what zlib
// takes in one call are fed in pieces.
std::uint32_t crc32_update(std::uint32_t crc, std::string_view bytes);

// The eight-digit text of a CRC-32: 0 gives "00000000", 0xABCDEF gives "00abcdef".
std::string crc32_text(std::uint32_t crc);

// `bytes` as two lower-case hexadecimal digits each.
std::string hex_text(const unsigned char* bytes, std::size_t count);

// `text` with its ASCII capitals lowered: a digest text given in either case, made comparable
// with hex().
std::string lower_hex(std::string_view text);

// The SHA-1 of `bytes` as 40 lower-case hexadecimal digits; IO as Sha1::create.
ostrel::Result<std::string, MirvaneError> bytes_sha1(std::string_view bytes);

// The SHA-1 of the file's content as 40 lower-case hexadecimal digits, read in pieces (the file
// is never held whole). IO with the system's text when it cannot be opened or read.
ostrel::Result<std::string, MirvaneError> file_sha1(const std::filesystem::path& path);

}  // namespace mirvane
