// The zip reader shared by jar access and native-library extraction: libarchive handles owned by
// a smart pointer, the reader's error texts, opening an archive for a walk over its entries, the
// walk's next entry, the cap on what a walk may unpack, and an entry's data copied or written to
// a file.
#pragma once

#include <archive.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane::archive {

inline constexpr std::size_t kBufferSize = 64 * 1024;

struct ArchiveFree {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

// The reader's own text for its last fault.
std::string reader_text(struct archive* a);

// Zip "invalid Zip archive: {text}".
MirvaneError zip_error(std::string text);

// The archive at `file`, opened for a walk over its entries: IO when the file is missing, a
// folder or unreadable; Zip when the reader cannot read it as a zip. `seekable_only` reads the
// central directory only; otherwise the streaming reader is admitted too (an empty archive holds
// only an end record, which the central-directory reader does not recognise).
ostrel::Result<ArchivePtr, MirvaneError> open_zip(const std::filesystem::path& file, bool seekable_only);

// One entry of the walk: its header and its name (the UTF-8 name when the archive records one).
struct Entry {
  struct archive_entry* header = nullptr;  // null at the end of the directory
  std::string name;
};
// Reads the next entry's header. Zip when the header or the entry's name cannot be read.
ostrel::Result<Entry, MirvaneError> next_entry(struct archive* a);

// A name that ends in "/" or "\": a folder entry.
bool is_folder_name(std::string_view name);

// The size an entry's header declares; 0 when it declares none. A zip entry's declared size may
// lie, so what is written is counted too (ByteBudget).
std::uint64_t declared_size(struct archive_entry* entry);

// "512 MiB" for a whole number of MiB, otherwise "{n} bytes".
std::string size_text(std::uint64_t bytes);

// A cap on the bytes one walk over an archive may unpack: declared sizes are checked against
// what is left before an entry is written, and each chunk takes its size from what is left as it
// is written. Either going past the cap fails with the refusal given at construction.
class ByteBudget {
 public:
  ByteBudget(std::uint64_t limit, MirvaneError refusal) : left_(limit), refusal_(std::move(refusal)) {}

  // The refusal when more than what is left is declared; nothing is taken.
  ostrel::Result<void, MirvaneError> admit(std::uint64_t declared) const {
    if (declared > left_) return ostrel::fail(refusal_);
    return {};
  }
  // Takes `n` bytes; the refusal when fewer are left.
  ostrel::Result<void, MirvaneError> take(std::uint64_t n) {
    if (n > left_) return ostrel::fail(refusal_);
    left_ -= n;
    return {};
  }

 private:
  std::uint64_t left_;
  MirvaneError refusal_;
};

// Hands the current entry's data to `piece` (a function of a std::string_view chunk answering
// Result<void, MirvaneError>), chunk by chunk. IO when the data cannot be read; `piece`'s failure
// stops the copy and is answered.
template <class Piece>
ostrel::Result<void, MirvaneError> copy_data(struct archive* a, Piece&& piece) {
  std::array<char, kBufferSize> buffer;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
    if (n == 0) return {};
    if (n < 0) return ostrel::fail(MirvaneError::io(reader_text(a)));
    if (auto r = piece(std::string_view(buffer.data(), static_cast<std::size_t>(n))); !r) return r;
  }
}

// The current entry's data written to `destination` through a temporary file, after its
// declared size has been admitted by `budget`, each chunk taken from `budget` before it is
// written. A refusal stops the copy and leaves no file.
ostrel::Result<void, MirvaneError> write_entry(struct archive* a, struct archive_entry* entry,
                                               const std::filesystem::path& destination, ByteBudget& budget);

}  // namespace mirvane::archive
