/*
 * Reads entries out of a jar by walking its headers from the start. read_jar_entry and
 * read_jar_text_entry stop at the first entry whose name equals the request exactly, while
 * extract_jar_directory visits every header and keeps those below a directory prefix. Each call
 * opens its own archive through open_zip in seekable mode. Sizes are held to a ByteBudget, tested
 * against the declared size before data is read and counted again chunk by chunk; file output goes
 * through write_entry.
 */
#include "mirvane/archive/jar.h"

#include <archive.h>

#include "mirvane/archive/reader.h"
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

MirvaneError file_not_found(std::string_view entry_name) {
  return MirvaneError::not_found("File '" + std::string(entry_name) + "' in the ZIP archive");
}

// "{what} in the ZIP archive {jar} unpacks to more than {limit}".
ByteBudget jar_budget(std::string what, const fs::path& jar, std::uint64_t limit) {
  return ByteBudget(limit, MirvaneError::zip(std::move(what) + " in the ZIP archive " +
                                             ostrel::utf8_lossy(jar.native()) + " unpacks to more than " +
                                             size_text(limit)));
}

ByteBudget entry_budget(std::string_view entry_name, const fs::path& jar, std::uint64_t limit) {
  return jar_budget("File '" + std::string(entry_name) + "'", jar, limit);
}

}  // namespace

std::string_view trim_leading_slashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

ArchiveResult read_jar_entry(const fs::path& jar, std::string_view entry_name, const fs::path& destination,
                             std::uint64_t limit) {
  auto a = open_jar(jar);
  if (!a) return ostrel::fail(std::move(a).error());
  // Parent folders are made before the search, so they remain even when the entry is missing; a
  // bare file name has an empty parent and skips this.
  if (const fs::path parent = destination.parent_path(); !parent.empty()) {
    auto made = ostrel::create_dir_all(parent);
    if (!made) return ostrel::fail(io_text(made.error().display()));
  }
  for (;;) {
    auto entry = next_entry(a->get());
    if (!entry) return ostrel::fail(std::move(entry).error());
    // A null header marks the end of the archive, so the name was never seen.
    if (!entry->header) return ostrel::fail(file_not_found(entry_name));
    // Names compare byte for byte, so "/a" does not find "a".
    if (entry->name != entry_name) continue;
    // A fresh budget per call, so the limit bounds this one entry.
    ByteBudget budget = entry_budget(entry_name, jar, limit);
    return write_entry(a->get(), entry->header, destination, budget);
  }
}

ostrel::Result<std::string, MirvaneError> read_jar_text_entry(const fs::path& jar, std::string_view entry_name,
                                                              std::uint64_t limit) {
  auto a = open_jar(jar);
  if (!a) return ostrel::fail(std::move(a).error());
  for (;;) {
    auto entry = next_entry(a->get());
    if (!entry) return ostrel::fail(std::move(entry).error());
    if (!entry->header) return ostrel::fail(file_not_found(entry_name));
    if (entry->name != entry_name) continue;
    ByteBudget budget = entry_budget(entry_name, jar, limit);
    // The declared size is tested before any byte is buffered; an entry with no size set declares
    // 0 and is held only by the per-chunk count.
    if (auto r = budget.admit(declared_size(entry->header)); !r) return ostrel::fail(std::move(r).error());
    std::string text;
    auto copied = copy_data(a->get(), [&](std::string_view chunk) -> ostrel::Result<void, MirvaneError> {
      if (auto r = budget.take(chunk.size()); !r) return r;
      text.append(chunk);
      return {};
    });
    if (!copied) return ostrel::fail(std::move(copied).error());
    // UTF-8 is checked once on the whole text, because a chunk boundary can split a multibyte
    // character.
    if (!ostrel::is_valid_utf8(text)) return ostrel::fail(io_text("stream did not contain valid UTF-8"));
    return text;
  }
}

ArchiveResult extract_jar_directory(const fs::path& jar, std::string_view directory, const fs::path& target,
                                    std::uint64_t limit) {
  auto a = open_jar(jar);
  if (!a) return ostrel::fail(std::move(a).error());
  if (auto made = ostrel::create_dir_all(target); !made) return ostrel::fail(io_text(made.error().display()));

  const std::string_view dir = trim_leading_slashes(directory);
  // The trailing slash keeps "mavenfoo/a" from counting as below "maven".
  const std::string prefix = std::string(dir) + "/";
  // One budget is shared across every entry taken, so the limit bounds their sum.
  ByteBudget budget = jar_budget("Directory '" + std::string(directory) + "'", jar, limit);
  bool taken = false;
  for (;;) {
    auto entry = next_entry(a->get());
    if (!entry) return ostrel::fail(std::move(entry).error());
    if (!entry->header) break;
    const std::string_view n = trim_leading_slashes(entry->name);
    if (n != dir && n.substr(0, prefix.size()) != prefix) continue;
    // The place below the target; "maven//a" is "a" as "maven/a" is.
    const std::string_view relative = n == dir ? std::string_view{} : trim_leading_slashes(n.substr(prefix.size()));
    fs::path out = target;
    if (!relative.empty()) {
      auto joined = ostrel::checked_join(target, relative);
      if (!joined) continue;  // would land outside the target: passed over
      out = std::move(*joined);
    }
    // Set only after the join passes, so a directory whose entries all escape is reported not
    // found; the bare folder entry "maven/" counts.
    taken = true;
    // Folder entries, and an entry named exactly as the directory, only create folders and are
    // never written as files.
    if (is_folder_name(n) || out == target) {
      if (auto made = ostrel::create_dir_all(out); !made) return ostrel::fail(io_text(made.error().display()));
      continue;
    }
    // A failed write ends the walk; files already written stay.
    if (auto w = write_entry(a->get(), entry->header, out, budget); !w) return w;
  }
  if (!taken) return ostrel::fail(MirvaneError::not_found("Directory '" + std::string(directory) + "' in the ZIP archive"));
  return {};
}

}  // namespace mirvane::archive
