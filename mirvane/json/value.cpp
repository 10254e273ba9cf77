/*
 * Holds the out-of-line parts of the JSON value tree: number conversion, key lookup, sorted
 * insertion, recursive normalization, whole-input parsing and error text for values. find scans
 * every member so it also works on buffered objects with repeated keys. set relies on members
 * already being in ascending key order, which normalize and sort_members produce.
 */
#include "mirvane/json/value.h"

#include <algorithm>

#include "mirvane/json/internal.h"
#include "mirvane/json/reader.h"
#include "mirvane/json/writer.h"

namespace mirvane::json {

double Value::number_as_double() const {
  switch (type()) {
    case Type::UInt: return static_cast<double>(as_u64());
    case Type::Int: return static_cast<double>(as_i64());
    case Type::Double: return as_double();
    // Non-numbers give 0 rather than failing.
    default: return 0;
  }
}

const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  const Value* found = nullptr;
  // The scan does not stop at the first match, so the last of repeated keys is returned.
  for (const auto& [k, v] : as_object()) {
    if (k == key) found = &v;
  }
  return found;
}

void Value::set(std::string key, Value v) {
  // A null becomes an empty object first; any other non-object makes as_object throw.
  if (is_null()) v_ = Object{};
  auto& obj = as_object();
  // The binary search is valid only when keys already ascend.
  auto it = std::lower_bound(obj.begin(), obj.end(), key,
                             [](const Member& m, const std::string& k) { return m.first < k; });
  if (it != obj.end() && it->first == key) {
    it->second = std::move(v);
  } else {
    obj.emplace(it, std::move(key), std::move(v));
  }
}

namespace {

// Sorts one object's members by key and keeps the last of each repeated key.
void sort_members(Value::Object& obj) {
  bool ordered = true;
  // A strictly ascending object has no repeats, so sorting can be skipped.
  for (std::size_t i = 1; i < obj.size() && ordered; ++i) ordered = obj[i - 1].first < obj[i].first;
  if (ordered) return;
  // stable_sort keeps equal keys in input order, so the last one in the input stays last; for keys
  // b, a, b it gives a, b(first), b(second).
  std::stable_sort(obj.begin(), obj.end(),
                   [](const Value::Member& a, const Value::Member& b) { return a.first < b.first; });
  std::size_t out = 0;
  for (std::size_t i = 0; i < obj.size(); ++i) {
    // The first b is skipped, so only b(second) is kept.
    if (i + 1 < obj.size() && obj[i + 1].first == obj[i].first) continue;  // a later one wins
    if (out != i) obj[out] = std::move(obj[i]);
    ++out;
  }
  obj.resize(out);
}

}  // namespace

void Value::normalize() {
  if (is_array()) {
    for (auto& e : as_array()) e.normalize();
  } else if (is_object()) {
    auto& obj = as_object();
    for (auto& m : obj) m.second.normalize();
    sort_members(obj);
  }
}

namespace detail {
void sort_object_members(Value::Object& obj) { sort_members(obj); }

std::string unexpected_string(std::string_view s) {
  std::string out = "string \"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}
}  // namespace detail

namespace {
ostrel::Result<Value, JsonError> parse_whole(std::string_view input, Input mode) {
  Reader r(input, mode);
  Value v;
  // finish makes trailing non-whitespace an error.
  if (!r.parse_value(v) || !r.finish()) return ostrel::fail(r.take_error());
  return v;
}
}  // namespace

ostrel::Result<Value, JsonError> parse_value_text(std::string_view text) {
  return parse_whole(text, Input::Text);
}
ostrel::Result<Value, JsonError> parse_value_bytes(std::string_view bytes) {
  return parse_whole(bytes, Input::Bytes);
}

std::string describe_unexpected(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Type::UInt: return "integer `" + std::to_string(v.as_u64()) + "`";
    case Value::Type::Int: return "integer `" + std::to_string(v.as_i64()) + "`";
    case Value::Type::Double: return "floating point `" + format_f64(v.as_double()) + "`";
    case Value::Type::String: return detail::unexpected_string(v.as_string());
    case Value::Type::Array: return "sequence";
    case Value::Type::Object: return "map";
  }
  return {};
}

}  // namespace mirvane::json
