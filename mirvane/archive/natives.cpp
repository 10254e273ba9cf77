#include "mirvane/archive/natives.h"

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <string_view>

#include "mirvane/archive/reader.h"
#include "platform/checked_join.h"
#include "platform/fs.h"
#include "platform/io_error.h"
#include "platform/utf8.h"

namespace mirvane::archive {

namespace fs = std::filesystem;

namespace {

// The archive opened for a walk over its entries (an empty archive included).
ostrel::Result<ArchivePtr, MirvaneError> open_archive(const fs::path& file) { return open_zip(file, false); }

// What one entry is and where it goes.
struct Placed {
  enum class Kind { Folder, File, Nothing } kind = Kind::Nothing;  // Nothing: the folder itself
  fs::path path;
  struct archive_entry* header = nullptr;
};

// A relative name made only of "." and empty components ("./", "."): the target itself.
bool names_the_target(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '/') continue;
    std::string_view part = name.substr(start, i - start);
    if (!part.empty() && part != ".") return false;
    start = i + 1;
  }
  return true;
}

// Reads the next header; false at the end of the directory. Decides the entry's place, or
// refuses it.
ostrel::Result<bool, MirvaneError> place_next_entry(struct archive* a, const fs::path& archive_file,
                                                    const fs::path& target, Placed& placed) {
  auto next = next_entry(a);
  if (!next) return ostrel::fail(std::move(next).error());
  struct archive_entry* entry = next->header;
  if (!entry) return false;
  const std::string& name = next->name;
  const std::string where = " (native archive " + ostrel::utf8_lossy(archive_file.native()) + ")";

  if (archive_entry_is_encrypted(entry)) return ostrel::fail(zip_error("encrypted entry " + name));
  const auto type = archive_entry_filetype(entry);
  const bool folder = is_folder_name(name) || type == AE_IFDIR;
  if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || (!folder && type != AE_IFREG))
    return ostrel::fail(MirvaneError::io("path escapes its folder through a link: " + name + where));

  if (folder && names_the_target(name)) {
    placed = {Placed::Kind::Nothing, target, entry};
    return true;
  }
  auto joined = ostrel::checked_join(target, name);
  if (!joined) return ostrel::fail(MirvaneError::io(joined.error() + where));
  placed = {folder ? Placed::Kind::Folder : Placed::Kind::File, std::move(*joined), entry};
  return true;
}

// Opens the archive and decides each entry's place in the order of the central directory,
// handing the reader and the place to `on_entry`. A refused entry, a reading fault or a failure of
// `on_entry` ends the walk.
template <class OnEntry>
ArchiveResult walk_entries(const fs::path& archive_file, const fs::path& target, OnEntry&& on_entry) {
  auto a = open_archive(archive_file);
  if (!a) return ostrel::fail(std::move(a).error());
  Placed placed;
  for (;;) {
    auto more = place_next_entry(a->get(), archive_file, target, placed);
    if (!more) return ostrel::fail(std::move(more).error());
    if (!*more) return {};
    if (auto r = on_entry(a->get(), placed); !r) return r;
  }
}

}  // namespace

ArchiveResult extract_natives(const fs::path& archive_file, const fs::path& target, std::uint64_t limit) {
  const MirvaneError too_big = MirvaneError::zip("native archive " + ostrel::utf8_lossy(archive_file.native()) +
                                                 " unpacks to more than " + size_text(limit));
  // First pass: every entry's place and the sizes the files declare, so that a refused entry or
  // an archive that declares too much stops the call before anything is written.
  ByteBudget declared(limit, too_big);
  auto checked = walk_entries(archive_file, target, [&](struct archive*, const Placed& placed) -> ArchiveResult {
    if (placed.kind != Placed::Kind::File) return {};
    return declared.take(declared_size(placed.header));
  });
  if (!checked) return checked;
  if (auto made = ostrel::create_dir_all(target); !made) return ostrel::fail(MirvaneError::io(made.error().display()));

  // Second pass: the entries, in the order of the central directory. The places are decided
  // again (the checked join looks at the disk, which the earlier entries have changed), and the
  // bytes are counted as they are written.
  ByteBudget written(limit, too_big);
  return walk_entries(archive_file, target, [&](struct archive* a, const Placed& placed) -> ArchiveResult {
    switch (placed.kind) {
      case Placed::Kind::Nothing:
        return {};
      case Placed::Kind::Folder:
        if (auto made = ostrel::create_dir_all(placed.path); !made)
          return ostrel::fail(MirvaneError::io(made.error().display()));
        return {};
      case Placed::Kind::File:
        return write_entry(a, placed.header, placed.path, written);
    }
    return {};
  });
}

}  // namespace mirvane::archive
