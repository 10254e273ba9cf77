/*
 * Binds the library records of a version profile to their JSON keys and gives two lookups over
 * them. Classifiers::find maps a classifier key to one of its four optional jar members.
 * library_field_key reports where a key sits in the Library record's shape.
 */
#include "mirvane/metadata/library.h"

#include "mirvane/json/record.h"

namespace mirvane::metadata::version_json {

// `path` is the only optional member here, and the only one written as null instead of left out.
MIRVANE_JSON_RECORD_DEFINE(File, "File",
                           required("sha1", &File::sha1),
                           required("size", &File::size),
                           required("url", &File::url),
                           optional("path", &File::path, write_null))

MIRVANE_JSON_RECORD_DEFINE(Classifiers, "Classifiers",
                           optional("natives-linux", &Classifiers::natives_linux),
                           optional("natives-osx", &Classifiers::natives_osx),
                           optional("natives-macos", &Classifiers::natives_macos),
                           optional("natives-windows", &Classifiers::natives_windows))

MIRVANE_JSON_RECORD_DEFINE(LibraryDownloads, "LibraryDownloads",
                           optional("artifact", &LibraryDownloads::artifact),
                           optional("classifiers", &LibraryDownloads::classifiers))

MIRVANE_JSON_RECORD_DEFINE(Library, "Library",
                           optional("downloads", &Library::downloads, write_null),
                           required("name", &Library::name),
                           optional("rules", &Library::rules),
                           optional("extract", &Library::extract),
                           optional("natives", &Library::natives),
                           defaulted("skip_args", &Library::skip_args, false))

const File* Classifiers::find(std::string_view classifier) const {
  // Stays null for any key outside the four spellings, so an unknown classifier falls through to
  // the nullptr result.
  const std::optional<File>* member = nullptr;
  if (classifier == "natives-linux") {
    member = &natives_linux;
  } else if (classifier == "natives-osx") {
    member = &natives_osx;
  } else if (classifier == "natives-macos") {
    member = &natives_macos;
  } else if (classifier == "natives-windows") {
    member = &natives_windows;
  }
  // Both checks are needed: `member` is null for an unknown key, and `*member` is empty when the
  // key is known but absent. For example, find("natives-osx") with no osx jar returns nullptr.
  return member && *member ? &**member : nullptr;
}

std::size_t library_field_key(std::string_view key) {
  // The null pointer only selects Library's record by its type. index_of follows the definition
  // order above, so reordering those entries changes the documented indices.
  return mirvane_json_record_of(static_cast<const Library*>(nullptr)).shape().index_of(key);
}

}  // namespace mirvane::metadata::version_json
