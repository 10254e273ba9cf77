/*
 * Writes one download body to a temporary file beside its target, checks it, and renames it into
 * place. `open` builds a State that holds the target, the temporary path and descriptor, the
 * checks, and the running SHA-1 and CRC-32. `write` appends chunks and hashes them as they arrive,
 * unless hashing is deferred; in that case `verify` reads the closed file back through the same
 * hash step. `verify` then `commit` make up `finish`, and each failing step closes and unlinks the
 * temporary file.
 */
#include "mirvane/net/file_sink.h"

#include <unistd.h>

#include <cerrno>
#include <span>

#include "mirvane/core/digest.h"
#include "platform/fs.h"
#include "platform/io_error.h"
#include "platform/temp_names.h"

namespace mirvane::net {

namespace fs = std::filesystem;

namespace {

// Turns an errno value into an IO error with the system's text.
MirvaneError io_error(int code) { return MirvaneError::io(ostrel::io_error_from_code(code).display()); }

}  // namespace

std::string sha1_mismatch_text(const std::string& label, std::string_view expected, std::string_view got) {
  return "SHA-1 mismatch for " + label + ": expected " + std::string(expected) + ", got " + std::string(got);
}

std::string size_mismatch_text(const std::string& label, std::uint64_t expected, std::uint64_t got) {
  return "size mismatch for " + label + ": expected " + std::to_string(expected) + " bytes, got " + std::to_string(got);
}

std::string size_limit_text(const std::string& label, std::uint64_t cap) {
  return "size limit exceeded for " + label + ": more than " + std::to_string(cap) + " bytes";
}

// All a sink owns sits behind one pointer, so a moved-from FileSink holds null and its
// destructor's abandon does nothing.
struct FileSink::State {
  fs::path dest;
  fs::path temp;
  int fd = -1;
  FileChecks checks;
  // Present only when a SHA-1 is expected, and crc is updated only when a CRC-32 is expected, so
  // hashes nobody asked for cost nothing.
  std::optional<Sha1> sha1;
  std::uint32_t crc = 0;
  std::uint64_t written = 0;

  void hash(std::string_view chunk) {
    if (sha1) sha1->update(chunk);
    if (checks.crc32) crc = crc32_update(crc, chunk);
  }

  // Reads the closed temporary file back through the hashes.
  ostrel::Result<void, MirvaneError> hash_file() {
    // Reads in 262144-byte pieces, handed to hash in file order, so the digests equal those of
    // hashing chunk by chunk.
    constexpr std::size_t kPiece = std::size_t{1} << 18;
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    auto read = ostrel::read_file_pieces(temp, std::span<char>(buffer.get(), kPiece),
                                         [this](std::string_view piece) { hash(piece); });
    if (!read) return ostrel::fail(MirvaneError::io(read.error().display()));
    return {};
  }

  // Can be called repeatedly: with fd at -1 and temp cleared, a later call neither closes nor
  // unlinks again.
  void close_and_remove() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temp.empty()) ::unlink(temp.c_str());
    temp.clear();
  }
};

FileSink::FileSink(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileSink::FileSink(FileSink&&) noexcept = default;
// Drops this sink's own temporary file before taking over the other's, so it is not left behind.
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
  // Creating the SHA-1 context first reports its failure before any folder or file exists.
  if (state->checks.sha1) {
    auto sha1 = Sha1::create();
    if (!sha1) return ostrel::fail(std::move(sha1).error());
    state->sha1.emplace(std::move(*sha1));
  }
  fs::path parent = dest.parent_path();
  if (!parent.empty()) {
    auto made = ostrel::create_dir_all(parent);
    if (!made) return ostrel::fail(MirvaneError::io(made.error().display()));
  }
  auto temp = ostrel::create_temp_file(dest, ostrel::TempKind::Part);
  if (!temp) return ostrel::fail(MirvaneError::io(temp.error().display()));
  state->fd = temp->fd;
  state->temp = std::move(temp->path);
  return FileSink(std::move(state));
}

ostrel::Result<void, MirvaneError> FileSink::write(std::string_view chunk) {
  State& s = *state_;
  if (!s.checks.hash_when_complete) s.hash(chunk);
  const char* p = chunk.data();
  std::size_t left = chunk.size();
  // write may accept fewer bytes than asked, so the loop sends the rest, and it retries calls cut
  // short by a signal.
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
  // Counted only once the whole chunk is on disk; verify compares this count with the expected
  // size.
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
  // The close comes before any read-back; fd is set to -1 before cleanup so a failed descriptor is
  // not closed twice.
  if (::close(s.fd) != 0) {
    int code = errno;
    s.fd = -1;
    s.close_and_remove();
    return ostrel::fail(io_error(code));
  }
  s.fd = -1;
  // Size is checked before hashing, e.g. expected 1000 but written 998 fails here without reading
  // the file.
  if (s.checks.size && *s.checks.size != s.written) {
    s.close_and_remove();
    return ostrel::fail(MirvaneError::download(size_mismatch_text(label, *s.checks.size, s.written)));
  }
  if (s.checks.hash_when_complete && (s.sha1 || s.checks.crc32)) {
    if (auto hashed = s.hash_file(); !hashed) {
      s.close_and_remove();
      return hashed;
    }
  }
  if (s.sha1) {
    std::string got = s.sha1->hex();
    // The expected digest is lowered, so a spec given in capitals still matches.
    std::string expected = lower_hex(*s.checks.sha1);
    if (got != expected) {
      s.close_and_remove();
      return ostrel::fail(MirvaneError::download(sha1_mismatch_text(label, expected, got)));
    }
  }
  if (s.checks.crc32 && s.crc != *s.checks.crc32) {
    s.close_and_remove();
    return ostrel::fail(MirvaneError::download("CRC-32 mismatch for " + label + ": expected " +
                                               crc32_text(*s.checks.crc32) + ", got " + crc32_text(s.crc)));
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
  // After the rename the temporary name is gone; clearing it keeps abandon from unlinking anything
  // later.
  s.temp.clear();
  return {};
}

}  // namespace mirvane::net
