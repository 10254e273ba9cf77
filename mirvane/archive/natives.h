// Native libraries: one native-library archive (a jar) unpacked into the natives folder.
//
// Every entry is unpacked, META-INF included. Before anything is written the whole central
// directory is checked, so an archive with a refused entry leaves the folder as it was (and an
// empty natives folder stays empty, so the next install tries again):
//   an entry whose place would leave the folder (an absolute name, a drive, "..", a link already
//   on disk)                                       IO -> "path escapes its folder: {name} (native archive {archive})"
//   a link entry (or any entry that is neither a file nor a folder)
//                                                  IO -> "path escapes its folder through a link: {name} (native archive {archive})"
//   entries that declare more than the cap, all together
//                                                  Zip -> "native archive {archive} unpacks to more than 512 MiB"
// Other failures (MirvaneError, display text after the arrow):
//   the archive is missing, a folder or unreadable                  IO  -> the system's text
//   it is not a readable zip, an entry header fails, an entry is encrypted
//                                                                   Zip -> "invalid Zip archive: {reader's text}"
//   entry data cannot be read or fails its CRC-32                   IO  -> the reader's text
//   a folder or file cannot be created or written                   IO  -> the system's text
//   the entries unpack to more than the cap, all together (counted as written; the file that
//   goes past it is not kept)                                       Zip -> "native archive {archive} unpacks to more than 512 MiB"
// A file's missing parent folders are created (a zip need not list its folders). Files are
// written through a temporary name and renamed into place; an existing file is replaced.
#pragma once

#include <cstdint>
#include <filesystem>

#include "mirvane/archive/jar.h"

namespace mirvane::archive {

// The most one native archive may unpack to, all its entries together.
inline constexpr std::uint64_t kNativeArchiveLimit = std::uint64_t{512} << 20;

// Unpacks every entry of `archive` below `target` (created first, with its parents), at most
// `limit` bytes in all.
ArchiveResult extract_natives(const std::filesystem::path& archive, const std::filesystem::path& target,
                              std::uint64_t limit = kNativeArchiveLimit);

}  // namespace mirvane::archive
