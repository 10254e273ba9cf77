// The strict JSON engine: entry points for reading and writing records and other kinds.
//
// Records are declared once, as a member table: see the example at the top of record.h.
// Then: parse_json<Sample>(bytes), parse_json_text<Sample>(text), from_value<Sample>(value),
// write_json(sample), write_json_pretty(sample). Records are read from the object form (keys
// in any order, unknown keys skipped, duplicates refused) or the array form (members in
// declaration order) and always written compactly in the object form.
#pragma once

#include <string>
#include <string_view>

#include "mirvane/json/error.h"
#include "mirvane/json/kinds.h"
#include "mirvane/json/reader.h"
#include "mirvane/json/value.h"
#include "mirvane/json/writer.h"
#include "platform/result.h"

// Declares the reader and writer overloads of record T; use in T's namespace after its
// definition, and define them with MIRVANE_JSON_RECORD_DEFINE (record.h) in one .cpp file.
#define MIRVANE_JSON_RECORD(T)                                                        \
  bool json_read(::mirvane::json::Reader& r, T& out);                                  \
  bool json_read(::mirvane::json::TreeReader& r, const ::mirvane::json::Value& v, T& out); \
  void json_write(::mirvane::json::Writer& w, const T& v);

namespace mirvane::json {

template <class T>
using JsonResult = ostrel::Result<T, JsonError>;

// Reads one T from a whole input: whitespace may surround it, anything else after it gives
// "trailing characters". Byte input checks UTF-8 of the strings it reads.
template <class T>
JsonResult<T> parse_json(std::string_view input, Input mode = Input::Bytes) {
  Reader r(input, mode);
  T v{};
  if (!json_read(r, v) || !r.finish()) return ostrel::fail(r.take_error());
  return v;
}
// The same for text input (no UTF-8 check).
template <class T>
JsonResult<T> parse_json_text(std::string_view text) {
  return parse_json<T>(text, Input::Text);
}

// Reads one T from a parsed value tree (errors carry no position).
template <class T>
JsonResult<T> from_value(const Value& v) {
  TreeReader r;
  T out{};
  if (!json_read(r, v, out)) return ostrel::fail(r.take_error());
  return out;
}

// Writes v as compact JSON (records in the object form, members in declaration order).
template <class T>
std::string write_json(const T& v) {
  Writer w(Layout::Compact);
  json_write(w, v);
  return w.take();
}
// Writes v with a two-space indent ("{\n  \"path\": \"x\"\n}").
template <class T>
std::string write_json_pretty(const T& v) {
  Writer w(Layout::Pretty);
  json_write(w, v);
  return w.take();
}

}  // namespace mirvane::json
