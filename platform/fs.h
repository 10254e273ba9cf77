// File-system operations. Every call the launcher makes on files and folders goes through here.
// A path with a NUL byte inside is refused by every operation with "file name contained an
// unexpected NUL byte" (no system code): the system would read it as a shorter path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/io_error.h"
#include "platform/result.h"

namespace ostrel {

// Paths reach the system as C strings: a NUL byte inside one would silently name a shorter path
// (another folder), so every operation refuses such a path, with nul_in_path(), before any system
// call.
bool has_nul(std::string_view path);
inline bool has_nul(const std::filesystem::path& path) { return has_nul(std::string_view(path.native())); }
// "file name contained an unexpected NUL byte" (no system code).
IoError nul_in_path();

// `base` with one more component appended using the platform's separator.
std::filesystem::path join_path(const std::filesystem::path& base, std::string_view component);

// The whole content of a file, as bytes. Fails on a folder ("Is a directory (os error 21)") and,
// without waiting on it, on anything else that is not a file, such as a pipe or a device
// ("not a regular file").
Result<std::string, IoError> read_file(const std::filesystem::path& path);

// Reads a file from start to end through `buffer`, handing each piece read to `on_piece` (the
// file is never held whole). Fails like read_file.
Result<void, IoError> read_file_pieces(const std::filesystem::path& path, std::span<char> buffer,
                                       const std::function<void(std::string_view)>& on_piece);

// The whole content of a file as UTF-8 text; bytes that are not UTF-8 fail with
// "stream did not contain valid UTF-8".
Result<std::string, IoError> read_text_file(const std::filesystem::path& path);

// What write_file_atomic does first with the temporaries of the same file that writers which no
// longer run left beside it (platform/temp_names.h): removes them (one listing of the folder), or
// leaves them to a caller that writes many files into one folder and cleans it once itself.
enum class Leftovers { Remove, LeaveToCaller };

// Replaces the file's content in one step: the bytes go to the temporary file
// ".{name}.tmp-{pid}-{n}" in the same folder, are flushed to disk and renamed over `path`. A
// reader never sees a partial file; on failure the temporary file is removed and `path` is
// unchanged.
Result<void, IoError> write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                                        Leftovers leftovers = Leftovers::Remove);

// Creates `path` and every missing parent. An existing folder is fine; an existing file in the
// way is an error.
Result<void, IoError> create_dir_all(const std::filesystem::path& path);

struct FileMetadata {
  bool is_dir = false;
  bool is_file = false;
  std::uint64_t size = 0;
};

// The metadata of `path`, following symbolic links.
Result<FileMetadata, IoError> file_metadata(const std::filesystem::path& path);

// Whether `path` itself (a symbolic link is not followed) is a regular file owned by the current
// user that no other user may write (no group or other write permission): a file in a shared
// folder that nobody else can have put there or changed. False on any error.
bool is_private_regular_file(const std::filesystem::path& path);

}  // namespace ostrel
