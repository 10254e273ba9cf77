// Temporary names, and the clean-up of the temporaries that killed runs left behind. Every
// temporary file or folder the launcher writes beside its target carries the target's name and
// the id of the process that writes it (its owner):
//   "{name}.part-{pid}-{n}"    a file being downloaded or unpacked; a folder being filled
//   ".{name}.tmp-{pid}-{n}"    a file being replaced in one step (write_file_atomic)
//   ".{name}.link-{pid}-{n}"   a symbolic link being made
// {n} counts up within the process, so two temporaries of one process never share a name. A
// temporary whose owner no longer runs is a leftover of a run that was killed, and a clean-up
// removes it; one whose owner runs belongs to a launcher still at work (this one, or a second
// one on the same folders), and nothing touches it. A process that runs under a dead owner's id
// (the id was given out again) counts as the owner: that leftover stays until the id is free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.h"
#include "platform/result.h"

namespace ostrel {

enum class TempKind {
  Part,  // "{name}.part-{pid}-{n}"
  Tmp,   // ".{name}.tmp-{pid}-{n}"
  Link,  // ".{name}.link-{pid}-{n}"
};

// A new temporary name of this process for the target file name `target_name` (no folder).
std::string temp_name(std::string_view target_name, TempKind kind);

// What a file name says when it is a temporary name of the forms above: its kind, the target's
// name and the owner's process id (above 0); none for any other name ("a.part-12", "a.part-x-1",
// "a.part-12-1.txt" and "a.tmp-12-1" without its leading '.' are not temporary names).
struct TempNameParts {
  TempKind kind = TempKind::Part;
  std::string target;
  std::int64_t owner = 0;
};
std::optional<TempNameParts> parse_temp_name(std::string_view name);

// Whether a process with this id exists now (one of another user included).
bool process_runs(std::int64_t pid);

// Creates a new temporary file of `kind` for `target` beside it (exclusively; close-on-exec;
// mode 0644 less the umask) and opens it for writing. The system's error when it cannot.
struct TempFile {
  int fd = -1;
  std::filesystem::path path;
};
Result<TempFile, IoError> create_temp_file(const std::filesystem::path& target, TempKind kind);

// Creates the new, empty temporary folder "{target's name}.part-{pid}-{n}" beside `target`. The
// system's error when it cannot.
Result<std::filesystem::path, IoError> create_temp_folder(const std::filesystem::path& target);

// Creates the new temporary symbolic link ".{target's name}.link-{pid}-{n}" beside `target`,
// holding `points_to` as it is. The system's error when it cannot.
Result<std::filesystem::path, IoError> create_temp_link(const std::filesystem::path& target,
                                                        std::string_view points_to);

enum class Depth {
  Here,   // the entries of the folder only
  Below,  // and of every folder below it (links not followed, a live owner's folder not entered)
};

// Removes the temporaries in `folder` whose owner no longer runs: a file or link is deleted, a
// folder with everything in it (links in it are deleted, not followed). With `target_name`, only
// the temporaries of that target. Nothing else is touched, and nothing fails: what cannot be
// listed or removed stays for the next clean-up. Gives the number of temporaries removed. One
// listing per folder, and a look at the owner only for the names that are temporaries.
std::size_t remove_leftover_temporaries(const std::filesystem::path& folder, Depth depth,
                                        std::string_view target_name = {});

}  // namespace ostrel
