#include "mirvane/install/download_job.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/io_error.h"

namespace mirvane::install {

std::string_view download_kind_name(const DownloadKind& kind) {
  switch (kind.type) {
    case DownloadKind::Type::Asset: return "Asset";
    case DownloadKind::Type::Library: return "Library";
    case DownloadKind::Type::Java: return "Java";
    case DownloadKind::Type::Custom: return "Custom";
  }
  return "Custom";
}

namespace {

struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

MirvaneError io_failure(int code) { return MirvaneError::io(ostrel::io_error_from_code(code).display()); }

std::string hex_text(const unsigned char* digest, unsigned int len) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 0xf]);
  }
  return out;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

ostrel::Result<std::string, MirvaneError> file_sha1(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ostrel::fail(io_failure(errno));
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1) {
    ::close(fd);
    return ostrel::fail(MirvaneError::io("SHA-1 is not available"));
  }
  // One buffer per thread: the filter hashes thousands of files on the pool's threads.
  thread_local std::vector<unsigned char> buffer(256 * 1024);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return ostrel::fail(io_failure(code));
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &len);
  return hex_text(digest, len);
}

std::string bytes_sha1(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha1(), nullptr);
  return hex_text(digest, len);
}

bool sha1_matches(std::string_view computed, std::string_view expected) {
  if (computed.size() != expected.size()) return false;
  for (std::size_t i = 0; i < computed.size(); ++i) {
    if (lower(computed[i]) != lower(expected[i])) return false;
  }
  return true;
}

}  // namespace mirvane::install
