/*
 * File operations over POSIX calls, each refusing a path with a NUL byte before any system call.
 * Reads go through read_file_pieces with a caller's buffer; read_file collects the pieces and
 * read_text_file adds a UTF-8 check. write_file_atomic writes a temporary file beside the target,
 * syncs, closes and renames it over the target. create_dir_all climbs to the first existing parent
 * by recursion when the parent is missing.
 */
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/temp_names.h"
#include "platform/utf8.h"

namespace ostrel {

namespace fs = std::filesystem;

fs::path join_path(const fs::path& base, std::string_view component) { return base / fs::path(std::string(component)); }

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

IoError nul_in_path() { return IoError{0, "file name contained an unexpected NUL byte"}; }

Result<void, IoError> read_file_pieces(const fs::path& path, std::span<char> buffer,
                                       const std::function<void(std::string_view)>& on_piece) {
  if (has_nul(path)) return fail(nul_in_path());
  // An empty buffer would make read answer 0 at once, looking like an empty file.
  if (buffer.empty()) return fail(IoError{0, "no buffer to read into"});
  // Not blocking: opening a pipe would otherwise wait for a writer. Reads of a file or a folder
  // are the same either way.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(last_io_error());
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    IoError err = last_io_error();
    ::close(fd);
    return fail(std::move(err));
  }
  // Folders pass here; read on one then fails in the loop, giving the system's "Is a directory"
  // error.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(IoError{0, "not a regular file"});
  }
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A read interrupted by a signal is retried.
      if (errno == EINTR) continue;
      IoError err = last_io_error();
      ::close(fd);
      return fail(std::move(err));
    }
    if (n == 0) break;
    // The piece points into `buffer` and holds only until the next read.
    on_piece(std::string_view(buffer.data(), static_cast<size_t>(n)));
  }
  ::close(fd);
  return {};
}

Result<std::string, IoError> read_file(const fs::path& path) {
  std::string out;
  char buf[65536];
  auto read = read_file_pieces(path, buf, [&](std::string_view piece) { out.append(piece); });
  if (!read) return fail(std::move(read.error()));
  return out;
}

Result<std::string, IoError> read_text_file(const fs::path& path) {
  auto bytes = read_file(path);
  // A read failure passes through unchanged.
  if (!bytes) return bytes;
  if (!is_valid_utf8(*bytes)) return fail(IoError{0, "stream did not contain valid UTF-8"});
  return bytes;
}

namespace {

Result<void, IoError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked; the loop sends the rest.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_io_error());
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

Result<void, IoError> write_file_atomic(const fs::path& path, std::string_view bytes, Leftovers leftovers) {
  if (has_nul(path)) return fail(nul_in_path());
  if (leftovers == Leftovers::Remove) {
    const fs::path dir = path.parent_path();
    // A bare file name has an empty parent, which means the current folder.
    remove_leftover_temporaries(dir.empty() ? fs::path(".") : dir, Depth::Here, path.filename().native());
  }
  auto created = create_temp_file(path, TempKind::Tmp);
  if (!created) return fail(std::move(created.error()));
  const int fd = created->fd;
  const fs::path& temp = created->path;
  // Every failure after creation goes through here, so the temporary file never outlives a failed
  // write.
  auto cleanup = [&](IoError err) -> Result<void, IoError> {
    ::unlink(temp.c_str());
    return fail(std::move(err));
  };
  if (auto w = write_all(fd, bytes); !w) {
    ::close(fd);
    return cleanup(w.error());
  }
  // Synced before the rename so the new name never points at content not yet on disk.
  if (::fsync(fd) != 0) {
    IoError err = last_io_error();
    ::close(fd);
    return cleanup(err);
  }
  // A failing close can report a lost write, so it also removes the temporary file.
  if (::close(fd) != 0) return cleanup(last_io_error());
  // rename replaces `path` in one step; the temporary file sits in the same folder.
  if (::rename(temp.c_str(), path.c_str()) != 0) return cleanup(last_io_error());
  return {};
}

namespace {

bool is_dir_now(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Result<void, IoError> create_dir_all(const fs::path& path) {
  if (path.empty()) return {};
  if (has_nul(path)) return fail(nul_in_path());
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  int err = errno;
  // Only a missing parent climbs; other errors go straight to the folder test below.
  if (err == ENOENT) {
    fs::path parent = path.parent_path();
    // parent != path stops at the root, whose parent is itself.
    if (!parent.empty() && parent != path) {
      if (auto r = create_dir_all(parent); !r) return r;
    }
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    err = errno;
  }
  // An existing folder, or one another process made meanwhile, counts as success; a file in the
  // way keeps the mkdir error.
  if (is_dir_now(path)) return {};
  return fail(io_error_from_code(err));
}

Result<FileMetadata, IoError> file_metadata(const fs::path& path) {
  if (has_nul(path)) return fail(nul_in_path());
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return fail(last_io_error());
  FileMetadata m;
  m.is_dir = S_ISDIR(st.st_mode);
  m.is_file = S_ISREG(st.st_mode);
  m.size = static_cast<std::uint64_t>(st.st_size);
  return m;
}

bool is_private_regular_file(const fs::path& path) {
  if (has_nul(path)) return false;
  struct stat st;
  // lstat looks at the link itself, so a link to a private file is refused.
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace ostrel
