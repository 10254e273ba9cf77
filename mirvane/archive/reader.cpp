/*
 * Wraps libarchive for zip reading: opening a file with failures sorted into input/output or zip
 * faults, stepping through headers with a readable entry name, and writing one entry's data
 * through a FileSink while a ByteBudget counts it. reader_text and zip_error give every reader
 * fault the "invalid Zip archive: " form. declared_size and size_text feed the budgets and their
 * messages.
 */
#include "mirvane/archive/reader.h"

#include <archive_entry.h>

#include <cerrno>

#include "mirvane/net/file_sink.h"
#include "platform/fs.h"
#include "platform/io_error.h"

namespace mirvane::archive {

// libarchive may report no error string, so a fixed text is used and messages are never built from
// null.
std::string reader_text(struct archive* a) {
  const char* s = archive_error_string(a);
  return s ? s : "unknown error";
}

MirvaneError zip_error(std::string text) { return MirvaneError::zip("invalid Zip archive: " + std::move(text)); }

ostrel::Result<ArchivePtr, MirvaneError> open_zip(const std::filesystem::path& file, bool seekable_only) {
  auto meta = ostrel::file_metadata(file);
  if (!meta) return ostrel::fail(MirvaneError::io(meta.error().display()));
  // A folder is refused before the reader sees it, with the system's EISDIR text.
  if (meta->is_dir) return ostrel::fail(MirvaneError::io(ostrel::io_error_from_code(EISDIR).display()));
  ArchivePtr a(archive_read_new());
  if (!a) return ostrel::fail(MirvaneError::io("out of memory"));
  // seekable_only registers the seekable zip reader; otherwise the general zip support is
  // registered.
  if (seekable_only)
    archive_read_support_format_zip_seekable(a.get());
  else
    archive_read_support_format_zip(a.get());
  if (archive_read_open_filename(a.get(), file.c_str(), kBufferSize) != ARCHIVE_OK) {
    const int code = archive_errno(a.get());
    // A system error (the file vanished, no permission) stays an input/output error; the reader
    // reports its own faults as EILSEQ (format), EINVAL (use) or -1.
    if (code > 0 && code != EILSEQ && code != EINVAL)
      return ostrel::fail(MirvaneError::io(ostrel::io_error_from_code(code).display()));
    return ostrel::fail(zip_error(reader_text(a.get())));
  }
  return a;
}

ostrel::Result<Entry, MirvaneError> next_entry(struct archive* a) {
  Entry out;
  const int rc = archive_read_next_header(a, &out.header);
  // The end of the archive yields an Entry with a null header, which callers take as the end of
  // their walk.
  if (rc == ARCHIVE_EOF) return Entry{};
  // Warnings still proceed; only codes below ARCHIVE_WARN count as faults.
  if (rc < ARCHIVE_WARN) return ostrel::fail(zip_error(reader_text(a)));
  // The UTF-8 name is preferred, and the raw name is the fallback when it is unavailable.
  const char* n = archive_entry_pathname_utf8(out.header);
  if (!n) n = archive_entry_pathname(out.header);
  if (!n) return ostrel::fail(zip_error("an entry name cannot be read"));
  out.name = n;
  return out;
}

// Both separators count, so a name ending in '\' is a folder too.
bool is_folder_name(std::string_view name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

std::uint64_t declared_size(struct archive_entry* entry) {
  // An unset or non-positive size declares 0, leaving the budget's running count to catch
  // oversized data.
  if (!archive_entry_size_is_set(entry)) return 0;
  const la_int64_t size = archive_entry_size(entry);
  return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t mib = std::uint64_t{1} << 20;
  // Only exact multiples of 1 MiB read as MiB: 64<<20 gives "64 MiB", 1048577 gives "1048577
  // bytes", and 0 gives "0 bytes".
  if (bytes > 0 && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
  return std::to_string(bytes) + " bytes";
}

ostrel::Result<void, MirvaneError> write_entry(struct archive* a, struct archive_entry* entry,
                                               const std::filesystem::path& destination, ByteBudget& budget) {
  // The declared size is tested before the sink opens, so an entry that claims too much never
  // opens a file.
  if (auto r = budget.admit(declared_size(entry)); !r) return r;
  auto sink = net::FileSink::open(destination);
  if (!sink) return ostrel::fail(std::move(sink).error());
  auto copied = copy_data(a, [&](std::string_view chunk) -> ostrel::Result<void, MirvaneError> {
    if (auto r = budget.take(chunk.size()); !r) return r;
    return sink->write(chunk);
  });
  if (!copied) return copied;
  // A failed copy or budget overrun returns above, before finish is called.
  return sink->finish(destination.string());
}

}  // namespace mirvane::archive
