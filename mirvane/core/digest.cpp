/*
 * Wraps OpenSSL's EVP digest API as a SHA-1 fed piece by piece, and zlib's crc32 for inputs of any
 * length, along with the hex formatters both use. bytes_sha1 and file_sha1 each make a fresh Sha1,
 * feed it, then call hex() once to finish it.
 */
#include "mirvane/core/digest.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <climits>
#include <span>

#include "platform/fs.h"

namespace mirvane {

// Keeps OpenSSL types out of the header; the deleter frees the EVP context when the Sha1 is
// destroyed.
struct Sha1::Context {
  struct Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> md;
};

Sha1::Sha1(std::unique_ptr<Context> context) : context_(std::move(context)) {}
// These are defaulted here, where Context is complete, because unique_ptr needs the full type to
// destroy it.
Sha1::Sha1(Sha1&&) noexcept = default;
Sha1& Sha1::operator=(Sha1&&) noexcept = default;
Sha1::~Sha1() = default;

ostrel::Result<Sha1, MirvaneError> Sha1::create() {
  auto context = std::make_unique<Context>();
  context->md.reset(EVP_MD_CTX_new());
  // A failed allocation and a failed SHA-1 init both give the IO error; the unique_ptr frees
  // whatever was made.
  if (!context->md || EVP_DigestInit_ex(context->md.get(), EVP_sha1(), nullptr) != 1)
    return ostrel::fail(MirvaneError::io("SHA-1 is not available"));
  return Sha1(std::move(context));
}

void Sha1::update(std::string_view bytes) { EVP_DigestUpdate(context_->md.get(), bytes.data(), bytes.size()); }

std::string Sha1::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // For SHA-1 the length becomes 20, so hex_text returns 40 digits.
  EVP_DigestFinal_ex(context_->md.get(), digest, &length);
  return hex_text(digest, length);
}

ostrel::Result<std::string, MirvaneError> bytes_sha1(std::string_view bytes) {
  auto sha = Sha1::create();
  if (!sha) return ostrel::fail(std::move(sha).error());
  sha->update(bytes);
  return sha->hex();
}

std::uint32_t crc32_update(std::uint32_t crc, std::string_view bytes) {
  uLong c = crc;
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    // zlib takes a uInt length, so a longer view is fed in slices of at most UINT_MAX, each
    // continuing the running CRC.
    const uInt n = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
    c = ::crc32(c, reinterpret_cast<const Bytef*>(data), n);
    data += n;
    size -= n;
  }
  return static_cast<std::uint32_t>(c);
}

std::string crc32_text(std::uint32_t crc) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(8, '0');
  // Fills from the right, one nibble per digit, so 0x1F gives 0000001f.
  for (int i = 7; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[crc & 0xF];
    crc >>= 4;
  }
  return out;
}

std::string hex_text(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
  return out;
}

std::string lower_hex(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

ostrel::Result<std::string, MirvaneError> file_sha1(const std::filesystem::path& path) {
  auto sha1 = Sha1::create();
  if (!sha1) return ostrel::fail(std::move(sha1).error());
  // One buffer per thread: the install's filter hashes thousands of files on the pool's threads.
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  // Allocated once per thread and reused by that thread's later calls; read_file_pieces only
  // borrows it.
  thread_local std::unique_ptr<char[]> buffer(new char[kPiece]);
  auto read = ostrel::read_file_pieces(path, std::span<char>(buffer.get(), kPiece),
                                       [&](std::string_view piece) { sha1->update(piece); });
  if (!read) return ostrel::fail(MirvaneError::io(read.error().display()));
  return sha1->hex();
}

}  // namespace mirvane
