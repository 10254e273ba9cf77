// Jar (zip) access for the loader installers and their processors: one named entry copied to a
// file or read as text, and every entry below one directory copied into a folder. Entries are
// found by walking the archive's central directory in order; their data is decompressed and
// CRC-checked by the archive reader and copied through a small buffer. Files are written to a
// temporary name beside their target and renamed into place when complete.
//
// Failures (MirvaneError, display text after the arrow):
//   the jar is missing, a folder or unreadable          IO  -> the system's text
//   the jar is not a readable zip, an entry header fails Zip -> "invalid Zip archive: {reader's text}"
//   entry data cannot be read or fails its CRC-32       IO  -> the reader's text
//   a folder or file cannot be created or written       IO  -> the system's text
//   no entry of that name (read_jar_entry, read_jar_text_entry)
//                                                       NotFound -> "File '{name}' in the ZIP archive not found"
//   no entry taken (extract_jar_directory)             NotFound -> "Directory '{dir}' in the ZIP archive not found"
//   a text entry that is not UTF-8                      IO  -> "stream did not contain valid UTF-8"
//   an entry that declares or unpacks to more than its cap (read_jar_entry, read_jar_text_entry)
//                                                       Zip -> "File '{name}' in the ZIP archive {jar} unpacks to more than 64 MiB"
//   the entries taken declare or unpack to more than the cap, all together (extract_jar_directory)
//                                                       Zip -> "Directory '{dir}' in the ZIP archive {jar} unpacks to more than 512 MiB"
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane::archive {

using ArchiveResult = ostrel::Result<void, MirvaneError>;

// The most one entry read out of a jar may unpack to: the cap the metadata documents have (the
// installer's JSON documents and data files are far smaller).
inline constexpr std::uint64_t kJarEntryLimit = std::uint64_t{64} << 20;
// The most the entries below one directory of a jar may unpack to, all together.
inline constexpr std::uint64_t kJarDirectoryLimit = std::uint64_t{512} << 20;

// Copies the first entry whose name equals `entry_name` byte for byte (no trimming, no
// separator conversion) to `destination`, replacing what is there. The destination's missing
// parent folders are created first, also when the entry is then not found; a missing entry
// leaves no destination file, and so does an entry over `limit`. Callers build `destination`
// with the checked join.
ArchiveResult read_jar_entry(const std::filesystem::path& jar, std::string_view entry_name,
                             const std::filesystem::path& destination, std::uint64_t limit = kJarEntryLimit);

// Copies every entry below `directory` into `target`, keeping the layout below it: with
// "maven", "maven/net/x/x.jar" becomes target/"net/x/x.jar" and "maven/" the folder `target`
// itself. Leading '/' of entry names and of `directory` are ignored ("/maven/a" is "maven/a");
// "mavenfoo/a" is not below "maven". An entry whose place would leave `target` (an absolute part,
// a drive, "..", or a link already on disk) is passed over: nothing is written for it and it does
// not count. `target` is created first. Entries written before a failure stay; the entry that
// would take the total past `limit` is not written.
ArchiveResult extract_jar_directory(const std::filesystem::path& jar, std::string_view directory,
                                    const std::filesystem::path& target, std::uint64_t limit = kJarDirectoryLimit);

// The whole content of the first entry named `entry_name`, as UTF-8 text, at most `limit` bytes.
ostrel::Result<std::string, MirvaneError> read_jar_text_entry(const std::filesystem::path& jar,
                                                              std::string_view entry_name,
                                                              std::uint64_t limit = kJarEntryLimit);

// `name` without all of its leading '/' ("//maven/a" -> "maven/a"; a trailing '/' stays).
std::string_view trim_leading_slashes(std::string_view name);

}  // namespace mirvane::archive
