/*
 * Binds the loader profile and installer profile records to their JSON keys and provides readers
 * for them. Downloaded bytes go through the byte parser and stored text through the text parsers.
 * The file readers load a stored copy and pass its text to the text parsers.
 */
#include "mirvane/loader/loader_json.h"

#include "mirvane/install/fetch.h"
#include "mirvane/json/record.h"

namespace mirvane::loader_json {

// Both lists are optional here, unlike the game profile's Arguments record, where both are
// required.
MIRVANE_JSON_RECORD_DEFINE(Arguments, "Arguments",
                           optional("game", &Arguments::game),
                           optional("jvm", &Arguments::jvm))

MIRVANE_JSON_RECORD_DEFINE(Library, "Library",
                           required("name", &Library::name),
                           optional("url", &Library::url),
                           optional("md5", &Library::md5),
                           optional("sha1", &Library::sha1),
                           optional("sha256", &Library::sha256),
                           optional("sha512", &Library::sha512),
                           optional("size", &Library::size),
                           optional("downloads", &Library::downloads))

MIRVANE_JSON_RECORD_DEFINE(CustomMeta, "CustomMeta",
                           required("id", &CustomMeta::id),
                           required("inheritsFrom", &CustomMeta::inherits_from),
                           required("releaseTime", &CustomMeta::release_time),
                           required("time", &CustomMeta::time),
                           optional("type", &CustomMeta::type),
                           required("mainClass", &CustomMeta::main_class),
                           required("arguments", &CustomMeta::arguments),
                           required("libraries", &CustomMeta::libraries))

MIRVANE_JSON_RECORD_DEFINE(Installer, "Installer",
                           optional("data", &Installer::data),
                           optional("processors", &Installer::processors),
                           required("libraries", &Installer::libraries),
                           optional("mirrorList", &Installer::mirror_list))

std::size_t loader_library_field_key(std::string_view key) {
  // The typed null pointer selects Library's record description, and index_of counts keys in the
  // order listed above, so "sha256", the fifth key, gives 4.
  return mirvane_json_record_of(static_cast<const Library*>(nullptr)).shape().index_of(key);
}

json::JsonResult<CustomMeta> parse_custom_meta(std::string_view bytes) { return json::parse_json<CustomMeta>(bytes); }

json::JsonResult<CustomMeta> parse_custom_meta_str(std::string_view text) {
  return json::parse_json_text<CustomMeta>(text);
}

json::JsonResult<Installer> parse_installer_str(std::string_view text) {
  return json::parse_json_text<Installer>(text);
}

ostrel::Result<CustomMeta, MirvaneError> read_custom_meta_file(const std::filesystem::path& path) {
  // The file's text is handed to parse_custom_meta_str, so a stored copy reads by the same rules
  // as text already held in memory.
  return install::read_json_file(path, &parse_custom_meta_str);
}

ostrel::Result<Installer, MirvaneError> read_installer_file(const std::filesystem::path& path) {
  // This takes the same path as read_custom_meta_file, with the installer's text parser in its
  // place.
  return install::read_json_file(path, &parse_installer_str);
}

}  // namespace mirvane::loader_json
