/*
 * Binds the native-library records (Natives, Extract) to their JSON keys. natives_field_key looks
 * up a key's position in the Natives shape, which follows the order of the definition below.
 */
#include "mirvane/metadata/natives.h"

#include "mirvane/json/record.h"

namespace mirvane::metadata::version_json {

MIRVANE_JSON_RECORD_DEFINE(Natives, "Natives",
                           optional("linux", &Natives::linux),
                           optional("linux-arm64", &Natives::linux_arm64),
                           optional("linux-arm32", &Natives::linux_arm32),
                           optional("osx", &Natives::osx),
                           optional("windows", &Natives::windows))

MIRVANE_JSON_RECORD_DEFINE(Extract, "Extract", required("exclude", &Extract::exclude))

std::size_t natives_field_key(std::string_view key) {
  // For a key outside the five, this returns the member count, 5, rather than an empty value.
  return mirvane_json_record_of(static_cast<const Natives*>(nullptr)).shape().index_of(key);
}

}  // namespace mirvane::metadata::version_json
