#include "mirvane/net/file_sink.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/fs.h"
#include "platform/io_error.h"

namespace mirvane::net {

namespace fs = std::filesystem;

namespace {

struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

MirvaneError io_error(int code) { return MirvaneError::io(ostrel::io_error_from_code(code).display()); }

std::string hex(const unsigned char* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::atomic<std::uint64_t> next_temp_number{0};

}  // namespace

std::string size_mismatch_text(const std::string& label, std::uint64_t expected, std::uint64_t got) {
  return "size mismatch for " + label + ": expected " + std::to_string(expected) + " bytes, got " + std::to_string(got);
}

struct FileSink::State {
  fs::path dest;
  fs::path temp;
  int fd = -1;
  FileChecks checks;
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> sha1;
  uLong crc = 0;
  std::uint64_t written = 0;

  void hash(std::string_view chunk) {
    if (sha1) EVP_DigestUpdate(sha1.get(), chunk.data(), chunk.size());
    if (checks.crc32) {
      // zlib takes at most 4 GiB - 1 per call.
      std::string_view rest = chunk;
      while (!rest.empty()) {
        auto n = static_cast<uInt>(std::min<std::size_t>(rest.size(), 1u << 30));
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(rest.data()), n);
        rest.remove_prefix(n);
      }
    }
  }

  // Reads the closed temporary file back through the hashes; an errno value on failure.
  int hash_file() {
    int in = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    std::unique_ptr<char[]> buffer(new char[1 << 18]);
    for (;;) {
      ssize_t n = ::read(in, buffer.get(), 1 << 18);
      if (n < 0) {
        if (errno == EINTR) continue;
        int code = errno;
        ::close(in);
        return code;
      }
      if (n == 0) break;
      hash(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
    }
    ::close(in);
    return 0;
  }

  void close_and_remove() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temp.empty()) ::unlink(temp.c_str());
    temp.clear();
  }
};

FileSink::FileSink(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileSink::FileSink(FileSink&&) noexcept = default;
FileSink& FileSink::operator=(FileSink&& other) noexcept {
  if (this != &other) {
    abandon();
    state_ = std::move(other.state_);
  }
  return *this;
}
FileSink::~FileSink() { abandon(); }

ostrel::Result<FileSink, MirvaneError> FileSink::open(const fs::path& dest, FileChecks checks) {
  auto state = std::make_unique<State>();
  state->dest = dest;
  state->checks = std::move(checks);
  fs::path parent = dest.parent_path();
  if (!parent.empty()) {
    auto made = ostrel::create_dir_all(parent);
    if (!made) return ostrel::fail(MirvaneError::io(made.error().display()));
  }
  std::string base = dest.filename().string() + ".part-" + std::to_string(::getpid()) + "-";
  for (;;) {
    fs::path temp = dest;
    temp.replace_filename(base + std::to_string(next_temp_number.fetch_add(1)));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      state->fd = fd;
      state->temp = std::move(temp);
      break;
    }
    if (errno != EEXIST) return ostrel::fail(io_error(errno));
  }
  if (state->checks.sha1) {
    state->sha1.reset(EVP_MD_CTX_new());
    if (!state->sha1 || EVP_DigestInit_ex(state->sha1.get(), EVP_sha1(), nullptr) != 1)
      return ostrel::fail(MirvaneError::io("SHA-1 is not available"));
  }
  if (state->checks.crc32) state->crc = ::crc32(0L, Z_NULL, 0);
  return FileSink(std::move(state));
}

ostrel::Result<void, MirvaneError> FileSink::write(std::string_view chunk) {
  State& s = *state_;
  if (!s.checks.hash_when_complete) s.hash(chunk);
  const char* p = chunk.data();
  std::size_t left = chunk.size();
  while (left > 0) {
    ssize_t n = ::write(s.fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ostrel::fail(io_error(errno));
    }
    if (n == 0) return ostrel::fail(MirvaneError::io("write zero"));
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  s.written += chunk.size();
  return {};
}

std::uint64_t FileSink::written() const { return state_ ? state_->written : 0; }

const fs::path& FileSink::temp_path() const { return state_->temp; }

void FileSink::abandon() {
  if (state_) state_->close_and_remove();
}

ostrel::Result<void, MirvaneError> FileSink::finish(const std::string& label) {
  auto verified = verify(label);
  if (!verified) return verified;
  return commit();
}

ostrel::Result<void, MirvaneError> FileSink::verify(const std::string& label) {
  State& s = *state_;
  if (::close(s.fd) != 0) {
    int code = errno;
    s.fd = -1;
    s.close_and_remove();
    return ostrel::fail(io_error(code));
  }
  s.fd = -1;
  if (s.checks.size && *s.checks.size != s.written) {
    s.close_and_remove();
    return ostrel::fail(MirvaneError::download(size_mismatch_text(label, *s.checks.size, s.written)));
  }
  if (s.checks.hash_when_complete && (s.sha1 || s.checks.crc32)) {
    if (int code = s.hash_file(); code != 0) {
      s.close_and_remove();
      return ostrel::fail(io_error(code));
    }
  }
  if (s.sha1) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(s.sha1.get(), digest, &len);
    std::string got = hex(digest, len);
    std::string expected = lower(*s.checks.sha1);
    if (got != expected) {
      s.close_and_remove();
      return ostrel::fail(MirvaneError::download("SHA-1 mismatch for " + label + ": expected " + expected + ", got " + got));
    }
  }
  if (s.checks.crc32) {
    char expected[9], got[9];
    std::snprintf(expected, sizeof expected, "%08x", static_cast<unsigned>(*s.checks.crc32));
    std::snprintf(got, sizeof got, "%08x", static_cast<unsigned>(s.crc));
    if (static_cast<std::uint32_t>(s.crc) != *s.checks.crc32) {
      s.close_and_remove();
      return ostrel::fail(MirvaneError::download(std::string("CRC-32 mismatch for ") + label + ": expected " + expected +
                                                 ", got " + got));
    }
  }
  return {};
}

ostrel::Result<void, MirvaneError> FileSink::commit() {
  State& s = *state_;
  if (::rename(s.temp.c_str(), s.dest.c_str()) != 0) {
    int code = errno;
    s.close_and_remove();
    return ostrel::fail(io_error(code));
  }
  s.temp.clear();
  return {};
}

}  // namespace mirvane::net
