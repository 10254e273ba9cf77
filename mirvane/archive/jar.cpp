#include "mirvane/archive/jar.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <cerrno>
#include <memory>

#include "mirvane/archive/reader.h"
#include "mirvane/net/file_sink.h"
#include "platform/checked_join.h"
#include "platform/fs.h"
#include "platform/io_error.h"
#include "platform/utf8.h"

namespace mirvane::archive {

namespace fs = std::filesystem;

namespace {


MirvaneError io_text(std::string text) { return MirvaneError::io(std::move(text)); }

// The jar opened for a walk over its central directory.
ostrel::Result<ArchivePtr, MirvaneError> open_jar(const fs::path& jar) { return open_zip(jar, true); }

// The next entry's header and name; false at the end of the directory.
ostrel::Result<bool, MirvaneError> next_entry(struct archive* a, std::string& name) {
  struct archive_entry* entry = nullptr;
  const int rc = archive_read_next_header(a, &entry);
  if (rc == ARCHIVE_EOF) return false;
  if (rc < ARCHIVE_WARN) return ostrel::fail(zip_error(reader_text(a)));
  const char* n = archive_entry_pathname_utf8(entry);
  if (!n) n = archive_entry_pathname(entry);
  if (!n) return ostrel::fail(MirvaneError::zip("invalid Zip archive: an entry name cannot be read"));
  name = n;
  return true;
}

// Hands the current entry's data to `piece`, chunk by chunk. IO when it cannot be read or
// fails its check.
template <class Piece>
ostrel::Result<void, MirvaneError> copy_data(struct archive* a, Piece&& piece) {
  std::array<char, kBufferSize> buffer;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
    if (n == 0) return {};
    if (n < 0) return ostrel::fail(io_text(reader_text(a)));
    if (auto r = piece(std::string_view(buffer.data(), static_cast<std::size_t>(n))); !r) return r;
  }
}

// The current entry written to `destination` through a temporary file.
ostrel::Result<void, MirvaneError> write_entry(struct archive* a, const fs::path& destination) {
  auto sink = net::FileSink::open(destination);
  if (!sink) return ostrel::fail(std::move(sink).error());
  if (auto r = copy_data(a, [&](std::string_view chunk) { return sink->write(chunk); }); !r) return r;
  return sink->finish(destination.string());
}

bool is_folder_name(std::string_view name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

MirvaneError file_not_found(std::string_view entry_name) {
  return MirvaneError::not_found("File '" + std::string(entry_name) + "' in the ZIP archive");
}

}  // namespace

std::string_view trim_leading_slashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

ArchiveResult read_jar_entry(const fs::path& jar, std::string_view entry_name, const fs::path& destination) {
  auto a = open_jar(jar);
  if (!a) return ostrel::fail(std::move(a).error());
  if (const fs::path parent = destination.parent_path(); !parent.empty()) {
    auto made = ostrel::create_dir_all(parent);
    if (!made) return ostrel::fail(io_text(made.error().display()));
  }
  std::string name;
  for (;;) {
    auto more = next_entry(a->get(), name);
    if (!more) return ostrel::fail(std::move(more).error());
    if (!*more) return ostrel::fail(file_not_found(entry_name));
    if (name == entry_name) return write_entry(a->get(), destination);
  }
}

ostrel::Result<std::string, MirvaneError> read_jar_text_entry(const fs::path& jar, std::string_view entry_name) {
  auto a = open_jar(jar);
  if (!a) return ostrel::fail(std::move(a).error());
  std::string name;
  for (;;) {
    auto more = next_entry(a->get(), name);
    if (!more) return ostrel::fail(std::move(more).error());
    if (!*more) return ostrel::fail(file_not_found(entry_name));
    if (name != entry_name) continue;
    std::string text;
    auto copied = copy_data(a->get(), [&](std::string_view chunk) -> ostrel::Result<void, MirvaneError> {
      text.append(chunk);
      return {};
    });
    if (!copied) return ostrel::fail(std::move(copied).error());
    if (!ostrel::is_valid_utf8(text)) return ostrel::fail(io_text("stream did not contain valid UTF-8"));
    return text;
  }
}

ArchiveResult extract_jar_directory(const fs::path& jar, std::string_view directory, const fs::path& target) {
  auto a = open_jar(jar);
  if (!a) return ostrel::fail(std::move(a).error());
  if (auto made = ostrel::create_dir_all(target); !made) return ostrel::fail(io_text(made.error().display()));

  const std::string_view dir = trim_leading_slashes(directory);
  const std::string prefix = std::string(dir) + "/";
  bool taken = false;
  std::string name;
  for (;;) {
    auto more = next_entry(a->get(), name);
    if (!more) return ostrel::fail(std::move(more).error());
    if (!*more) break;
    const std::string_view n = trim_leading_slashes(name);
    if (n != dir && n.substr(0, prefix.size()) != prefix) continue;
    // The place below the target; "maven//a" is "a" as "maven/a" is.
    const std::string_view relative = n == dir ? std::string_view{} : trim_leading_slashes(n.substr(prefix.size()));
    fs::path out = target;
    if (!relative.empty()) {
      auto joined = ostrel::checked_join(target, relative);
      if (!joined) continue;  // would land outside the target: passed over
      out = std::move(*joined);
    }
    taken = true;
    if (is_folder_name(n) || out == target) {
      if (auto made = ostrel::create_dir_all(out); !made) return ostrel::fail(io_text(made.error().display()));
      continue;
    }
    if (auto w = write_entry(a->get(), out); !w) return w;
  }
  if (!taken) return ostrel::fail(MirvaneError::not_found("Directory '" + std::string(directory) + "' in the ZIP archive"));
  return {};
}

}  // namespace mirvane::archive
