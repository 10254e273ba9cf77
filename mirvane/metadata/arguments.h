// Launch arguments of a version profile: the game and JVM lists, whose entries are plain texts
// or rule-gated values.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "mirvane/json/json.h"
#include "mirvane/metadata/rules.h"

namespace mirvane::metadata::version_json {

// The value of a conditional entry: one text, or a list of texts standing for that many
// arguments. Read as a text first, then as a list of texts; neither gives
// "data did not match any variant of untagged enum Value".
struct Value {
  std::variant<std::string, std::vector<std::string>> value;

  // The arguments it stands for, in order.
  std::vector<std::string> strings() const;

  friend bool operator==(const Value&, const Value&) = default;
};
bool json_read(json::Reader& r, Value& out);
bool json_read(json::TreeReader& r, const json::Value& v, Value& out);
void json_write(json::Writer& w, const Value& v);

// Record "Class": a conditional entry. Always written in the object form.
struct Class {
  std::vector<Rule> rules;  // "rules"
  Value value;              // "value"

  friend bool operator==(const Class&, const Class&) = default;
};
MIRVANE_JSON_RECORD(Class)

// One argument entry: a conditional entry or a plain text. The entry is buffered as a value and
// tried as a Class, then as a text; neither gives
// "data did not match any variant of untagged enum Element" (what failed inside is not told).
// Reading from a parsed value tree (loader profiles) goes through the same attempts.
struct Element {
  std::variant<Class, std::string> value;

  Element() = default;
  Element(Class c) : value(std::move(c)) {}
  Element(std::string text) : value(std::move(text)) {}

  const Class* as_class() const { return std::get_if<Class>(&value); }
  const std::string* as_text() const { return std::get_if<std::string>(&value); }

  friend bool operator==(const Element&, const Element&) = default;
};
bool json_read(json::Reader& r, Element& out);
bool json_read(json::TreeReader& r, const json::Value& v, Element& out);
void json_write(json::Writer& w, const Element& v);

// Record "Arguments": both lists required, written "game" then "jvm".
struct Arguments {
  std::vector<Element> game;  // "game"
  std::vector<Element> jvm;   // "jvm"

  friend bool operator==(const Arguments&, const Arguments&) = default;
};
MIRVANE_JSON_RECORD(Arguments)

// Readers at the reader's position and compact writers.
inline bool deserialize_arguments(json::Reader& r, Arguments& out) { return json_read(r, out); }
inline bool deserialize_element(json::Reader& r, Element& out) { return json_read(r, out); }
inline std::string serialize_arguments(const Arguments& v) { return json::write_json(v); }
inline std::string serialize_element(const Element& v) { return json::write_json(v); }

// Readers of a conditional entry's parts from an argument entry already held as a value (loader
// profiles): the same forms and failures as the readers above. A repeated key is refused only
// when the value still holds it (a buffered value, see json::Reader::buffer).
inline bool read_class_content(json::TreeReader& r, const json::Value& v, Class& out) {
  return json_read(r, v, out);
}
inline bool read_string_content(json::TreeReader& r, const json::Value& v, std::string& out) {
  return json::json_read(r, v, out);
}
inline bool read_string_list_content(json::TreeReader& r, const json::Value& v,
                                     std::vector<std::string>& out) {
  return json::json_read(r, v, out);
}

}  // namespace mirvane::metadata::version_json
