// The zip reader shared by jar access and native-library extraction: libarchive handles owned by
// a smart pointer, the reader's error texts, and opening an archive for a walk over its entries.
#pragma once

#include <archive.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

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

}  // namespace mirvane::archive
