/*
 * Defines the JSON codecs for the test records declared in the header. Each
 * MIRVANE_JSON_RECORD_DEFINE lists a record's members with their keys and how each is read and
 * written: required, optional (skipped or written as null), defaulted, with an alias key, or
 * through a member codec such as NumberText. Text and Entry are untagged choices with hand-written
 * codecs. Reading passes read_untagged a record name and candidate readers, with a streaming
 * overload and a tree overload that accept the same shapes. Writing picks the form from which
 * field is set.
 */
#include "tests/json/sample_records.h"

#include "mirvane/json/record.h"

namespace jtest {

namespace json = mirvane::json;

MIRVANE_JSON_RECORD_DEFINE(Inner, "Inner", required("id", &Inner::id), optional("n", &Inner::n))

MIRVANE_JSON_RECORD_DEFINE(Sample, "Sample",
                           required("name", &Sample::name),
                           optional("note", &Sample::note),
                           optional("path", &Sample::path, write_null),
                           required("tags", &Sample::tags),
                           required("action", &Sample::action),
                           optional("inner", &Sample::inner),
                           required("total", &Sample::total).alias("totalSize"),
                           defaulted("enabled", &Sample::enabled, true),
                           defaulted("sizes", &Sample::sizes))

MIRVANE_JSON_RECORD_DEFINE(Cond, "Cond", required("rules", &Cond::rules),
                           required("value", &Cond::value))

MIRVANE_JSON_RECORD_DEFINE(Lists, "Lists", required("game", &Lists::game),
                           required("jvm", &Lists::jvm))

MIRVANE_JSON_RECORD_DEFINE(Loose, "Loose", required("ram", &Loose::ram),
                           defaulted("extra", &Loose::extra))

struct NumberText {
  // Reads the member as an unsigned 64-bit JSON number and stores its decimal text, so 42 becomes
  // "42". If the number read fails, it returns false before assigning, so out keeps its old value.
  static bool read(json::Reader& r, std::string& out) {
    std::uint64_t n = 0;
    if (!json_read(r, n)) return false;
    out = std::to_string(n);
    return true;
  }
  // Tree-path twin of the streaming read, with the same conversion, so both reading paths accept
  // the same input for this member.
  static bool read(json::TreeReader& r, const json::Value& v, std::string& out) {
    std::uint64_t n = 0;
    if (!json_read(r, v, n)) return false;
    out = std::to_string(n);
    return true;
  }
  // Emits the stored text unquoted through raw, so "42" goes out as the bare number 42 and reads
  // back through read above.
  static void write(json::Writer& w, const std::string& v) { w.raw(v); }
};

// with<NumberText>() sends "id" through the codec above instead of the plain string codec, while
// "other" keeps the default string handling.
MIRVANE_JSON_RECORD_DEFINE(Coded, "Coded", required("id", &Coded::id).with<NumberText>(),
                           optional("other", &Coded::other))

namespace {

// The single-string form sets single and reads into a freshly appended element. For example, "a"
// gives items {"a"} with single true, and json_write then emits the bare string again.
bool text_single(json::TreeReader& t, const json::Value& v, Text& out) {
  out.single = true;
  return json_read(t, v, out.items.emplace_back());
}
// The list form leaves single untouched, false by default, so the writer emits an array even for a
// one-element list.
bool text_list(json::TreeReader& t, const json::Value& v, Text& out) {
  return json_read(t, v, out.items);
}
bool entry_cond(json::TreeReader& t, const json::Value& v, Entry& out) {
  return json_read(t, v, out.cond);
}
bool entry_plain(json::TreeReader& t, const json::Value& v, Entry& out) {
  return json_read(t, v, out.plain);
}

}  // namespace

bool json_read(json::Reader& r, Text& out) {
  return json::read_untagged(r, out, "Text", text_single, text_list);
}
bool json_read(json::TreeReader& r, const json::Value& v, Text& out) {
  return json::read_untagged(r, v, out, "Text", text_single, text_list);
}
// The shape is chosen by single, not by the item count. A one-item list read from an array is
// written back as an array.
void json_write(json::Writer& w, const Text& v) {
  if (v.single) {
    // at(0) throws std::out_of_range if single is set while items is empty.
    w.string(v.items.at(0));
  } else {
    json_write(w, v.items);
  }
}

bool json_read(json::Reader& r, Entry& out) {
  // A null Cond would read as an absent optional: only objects and arrays may be a Cond.
  return json::read_untagged(
      r, out, "Entry",
      [](json::TreeReader& t, const json::Value& v, Entry& e) {
        return !v.is_null() && entry_cond(t, v, e);
      },
      entry_plain);
}
// Mirrors the streaming overload, including the null check, so a value tree and a byte stream
// accept the same Entry shapes.
bool json_read(json::TreeReader& r, const json::Value& v, Entry& out) {
  return json::read_untagged(
      r, v, out, "Entry",
      [](json::TreeReader& t, const json::Value& x, Entry& e) {
        return !x.is_null() && entry_cond(t, x, e);
      },
      entry_plain);
}
// A set cond always wins and plain is ignored. With no cond, plain is written as a string, even
// when it is empty.
void json_write(json::Writer& w, const Entry& v) {
  if (v.cond) {
    json_write(w, *v.cond);
  } else {
    w.string(v.plain);
  }
}

}  // namespace jtest
