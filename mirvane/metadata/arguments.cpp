/*
 * Reads and writes argument entries whose JSON form carries no tag. Each untagged type is read by
 * trying helper readers in order until one succeeds, and written by checking which variant
 * alternative it holds. Class and Arguments use record descriptions like the program's other
 * records.
 */
#include "mirvane/metadata/arguments.h"

#include <utility>

#include "mirvane/json/record.h"

namespace mirvane::metadata::version_json {
namespace {

// Each helper reads into a local and assigns out.value only on success, so a failed attempt leaves
// out unchanged for the next attempt.
bool value_as_text(json::TreeReader& t, const json::Value& v, Value& out) {
  std::string text;
  if (!json_read(t, v, text)) return false;
  out.value = std::move(text);
  return true;
}

bool value_as_list(json::TreeReader& t, const json::Value& v, Value& out) {
  std::vector<std::string> list;
  if (!json_read(t, v, list)) return false;
  out.value = std::move(list);
  return true;
}

bool element_as_class(json::TreeReader& t, const json::Value& v, Element& out) {
  Class c;
  if (!json_read(t, v, c)) return false;
  out.value = std::move(c);
  return true;
}

bool element_as_text(json::TreeReader& t, const json::Value& v, Element& out) {
  std::string text;
  if (!json_read(t, v, text)) return false;
  out.value = std::move(text);
  return true;
}

}  // namespace

std::vector<std::string> Value::strings() const {
  // A single text becomes a one-element list; for example, "-Xmx2G" gives {"-Xmx2G"}.
  if (const auto* text = std::get_if<std::string>(&value)) return {*text};
  // The variant has only these two alternatives, so once the text case is excluded this get cannot
  // fail.
  return std::get<std::vector<std::string>>(value);
}

bool json_read(json::Reader& r, Value& out) {
  return json::read_untagged(r, out, "Value", value_as_text, value_as_list);
}
bool json_read(json::TreeReader& r, const json::Value& v, Value& out) {
  return json::read_untagged(r, v, out, "Value", value_as_text, value_as_list);
}
void json_write(json::Writer& w, const Value& v) {
  if (const auto* text = std::get_if<std::string>(&v.value)) {
    w.string(*text);
  } else {
    // A list is written back as a list, so a one-element list does not collapse into a plain text.
    json::json_write(w, std::get<std::vector<std::string>>(v.value));
  }
}

MIRVANE_JSON_RECORD_DEFINE(Class, "Class",
                           required("rules", &Class::rules),
                           required("value", &Class::value))

bool json_read(json::Reader& r, Element& out) {
  return json::read_untagged(r, out, "Element", element_as_class, element_as_text);
}
bool json_read(json::TreeReader& r, const json::Value& v, Element& out) {
  return json::read_untagged(r, v, out, "Element", element_as_class, element_as_text);
}
void json_write(json::Writer& w, const Element& v) {
  if (const auto* c = v.as_class()) {
    json_write(w, *c);
  } else {
    // If the entry is not a Class, the variant holds the text, so as_text is non-null here.
    w.string(*v.as_text());
  }
}

MIRVANE_JSON_RECORD_DEFINE(Arguments, "Arguments",
                           required("game", &Arguments::game),
                           required("jvm", &Arguments::jvm))

}  // namespace mirvane::metadata::version_json
