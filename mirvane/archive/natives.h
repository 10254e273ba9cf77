// Native libraries: one native-library archive (a jar) unpacked into the natives folder.
//
// Every entry is unpacked, META-INF included. Before anything is written the whole central
// directory is checked, so an archive with a refused entry leaves the folder as it was (and an
// empty natives folder stays empty, so the next install tries again):
//   an entry whose place would leave the folder (an absolute name, a drive, "..", a link already
//   on disk)                                       IO -> "path escapes its folder: {name} (native archive {archive})"
//   a link entry (or any entry that is neither a file nor a folder)
//                                                  IO -> "path escapes its folder through a link: {name} (native archive {archive})"
// Other failures (MirvaneError, display text after the arrow):
//   the archive is missing, a folder or unreadable                  IO  -> the system's text
//   it is not a readable zip, an entry header fails, an entry is encrypted
//                                                                   Zip -> "invalid Zip archive: {reader's text}"
//   entry data cannot be read or fails its CRC-32                   IO  -> the reader's text
//   a folder or file cannot be created or written                   IO  -> the system's text
// A file's missing parent folders are created (a zip need not list its folders). Files are
// written through a temporary name and renamed into place; an existing file is replaced.
#pragma once

#include <filesystem>

#include "mirvane/archive/jar.h"

namespace mirvane::archive {

// Unpacks every entry of `archive` below `target` (created first, with its parents).
ArchiveResult extract_natives(const std::filesystem::path& archive, const std::filesystem::path& target);

}  // namespace mirvane::archive
