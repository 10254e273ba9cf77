// Value kinds: how each C++ member type is read and written.
//
// A kind is any type T with these overloads, found by argument-dependent lookup:
//   bool json_read(mirvane::json::Reader&, T&);                                  // from text
//   bool json_read(mirvane::json::TreeReader&, const mirvane::json::Value&, T&); // from a tree
//   void json_write(mirvane::json::Writer&, const T&);
// Built in: std::string, bool, (u)int8/16/32/64_t, double ("f64"), float ("f32", any JSON
// number, nearest float), Value (a raw parsed value), std::optional<T> (null = absent),
// std::vector<T> ("a sequence"), std::unordered_map<std::string, T> ("a map", a repeated key
// keeps its last value), enumerations declared with MIRVANE_JSON_ENUM, and records declared with
// MIRVANE_JSON_RECORD (record.h). Define the three overloads in the type's namespace to add a
// custom kind; read_untagged below builds "one of several shapes" kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mirvane/json/reader.h"
#include "mirvane/json/value.h"
#include "mirvane/json/writer.h"

namespace mirvane::json {

// --- scalars -----------------------------------------------------------------------------------
bool json_read(Reader& r, std::string& out);
bool json_read(Reader& r, bool& out);
bool json_read(Reader& r, std::int8_t& out);
bool json_read(Reader& r, std::int16_t& out);
bool json_read(Reader& r, std::int32_t& out);
bool json_read(Reader& r, std::int64_t& out);
bool json_read(Reader& r, std::uint8_t& out);
bool json_read(Reader& r, std::uint16_t& out);
bool json_read(Reader& r, std::uint32_t& out);
bool json_read(Reader& r, std::uint64_t& out);
bool json_read(Reader& r, double& out);
bool json_read(Reader& r, float& out);
bool json_read(Reader& r, Value& out);  // a parsed value (sorted keys, last duplicate kept)

bool json_read(TreeReader& r, const Value& v, std::string& out);
bool json_read(TreeReader& r, const Value& v, bool& out);
bool json_read(TreeReader& r, const Value& v, std::int8_t& out);
bool json_read(TreeReader& r, const Value& v, std::int16_t& out);
bool json_read(TreeReader& r, const Value& v, std::int32_t& out);
bool json_read(TreeReader& r, const Value& v, std::int64_t& out);
bool json_read(TreeReader& r, const Value& v, std::uint8_t& out);
bool json_read(TreeReader& r, const Value& v, std::uint16_t& out);
bool json_read(TreeReader& r, const Value& v, std::uint32_t& out);
bool json_read(TreeReader& r, const Value& v, std::uint64_t& out);
bool json_read(TreeReader& r, const Value& v, double& out);
bool json_read(TreeReader& r, const Value& v, float& out);
bool json_read(TreeReader& r, const Value& v, Value& out);

void json_write(Writer& w, const std::string& v);
void json_write(Writer& w, std::string_view v);
inline void json_write(Writer& w, const char* v) { w.string(v); }  // not the bool overload
void json_write(Writer& w, bool v);
void json_write(Writer& w, std::int8_t v);
void json_write(Writer& w, std::int16_t v);
void json_write(Writer& w, std::int32_t v);
void json_write(Writer& w, std::int64_t v);
void json_write(Writer& w, std::uint8_t v);
void json_write(Writer& w, std::uint16_t v);
void json_write(Writer& w, std::uint32_t v);
void json_write(Writer& w, std::uint64_t v);
void json_write(Writer& w, double v);
void json_write(Writer& w, float v);
void json_write(Writer& w, const Value& v);

// --- enumerations ------------------------------------------------------------------------------
// Declares the JSON texts of an enumeration whose enumerators are 0, 1, 2, ... in this order.
// Put it in the enumeration's namespace, e.g.
//   enum class RuleAction { Allow, Disallow };
//   MIRVANE_JSON_ENUM(RuleAction, "allow", "disallow")
#define MIRVANE_JSON_ENUM(E, ...)                                                   \
  [[maybe_unused]] inline std::span<const std::string_view> json_enum_texts(E) {    \
    static constexpr std::string_view mirvane_json_texts[] = {__VA_ARGS__};        \
    return mirvane_json_texts;                                                      \
  }

template <class E>
concept JsonEnum = std::is_enum_v<E> && requires(E e) {
  { json_enum_texts(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

// Enumeration readers on the texts (index of the text read). A JSON string or an object with
// exactly that one key holding null; "unknown variant `x`, expected ..." otherwise.
bool read_enum_index(Reader& r, std::span<const std::string_view> texts, std::size_t& index);
bool read_enum_index(TreeReader& r, const Value& v, std::span<const std::string_view> texts,
                     std::size_t& index);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string enum_alternatives(std::span<const std::string_view> texts);

template <JsonEnum E>
bool json_read(Reader& r, E& out) {
  std::size_t i = 0;
  if (!read_enum_index(r, json_enum_texts(E{}), i)) return false;
  out = static_cast<E>(i);
  return true;
}
template <JsonEnum E>
bool json_read(TreeReader& r, const Value& v, E& out) {
  std::size_t i = 0;
  if (!read_enum_index(r, v, json_enum_texts(E{}), i)) return false;
  out = static_cast<E>(i);
  return true;
}
template <JsonEnum E>
void json_write(Writer& w, E v) {
  w.string(json_enum_texts(E{})[static_cast<std::size_t>(v)]);
}
// The text of an enumerator.
template <JsonEnum E>
std::string_view enum_text(E v) {
  return json_enum_texts(E{})[static_cast<std::size_t>(v)];
}

// --- containers: non-template loops ------------------------------------------------------------
// Reads an array ("expected a sequence" otherwise), calling `element` for each element.
bool read_array(Reader& r, void* ctx, bool (*element)(Reader&, void*));
bool read_array(TreeReader& r, const Value& v, void* ctx,
                bool (*element)(TreeReader&, const Value&, void*));
// Reads an object ("expected a map" otherwise), calling `member` for each key in order.
bool read_object(Reader& r, void* ctx, bool (*member)(Reader&, std::string_view, void*));
bool read_object(TreeReader& r, const Value& v, void* ctx,
                 bool (*member)(TreeReader&, std::string_view, const Value&, void*));

// --- optional ----------------------------------------------------------------------------------
// Reading the null literal (Reader standing on "n").
bool read_null(Reader& r);

template <class T>
bool json_read(Reader& r, std::optional<T>& out) {
  if (r.peek() == 'n') {
    out.reset();
    return read_null(r);
  }
  out.emplace();
  return json_read(r, *out);
}
template <class T>
bool json_read(TreeReader& r, const Value& v, std::optional<T>& out) {
  if (v.is_null()) {
    out.reset();
    return true;
  }
  out.emplace();
  return json_read(r, v, *out);
}
template <class T>
void json_write(Writer& w, const std::optional<T>& v) {
  if (v) {
    json_write(w, *v);
  } else {
    w.null();
  }
}

// --- lists -------------------------------------------------------------------------------------
template <class T, class A>
bool json_read(Reader& r, std::vector<T, A>& out) {
  out.clear();
  return read_array(r, &out, [](Reader& rr, void* c) {
    auto& vec = *static_cast<std::vector<T, A>*>(c);
    if constexpr (std::is_same_v<T, bool>) {
      bool b = false;
      if (!json_read(rr, b)) return false;
      vec.push_back(b);
      return true;
    } else {
      return json_read(rr, vec.emplace_back());
    }
  });
}
template <class T, class A>
bool json_read(TreeReader& r, const Value& v, std::vector<T, A>& out) {
  out.clear();
  return read_array(r, v, &out, [](TreeReader& rr, const Value& e, void* c) {
    auto& vec = *static_cast<std::vector<T, A>*>(c);
    if constexpr (std::is_same_v<T, bool>) {
      bool b = false;
      if (!json_read(rr, e, b)) return false;
      vec.push_back(b);
      return true;
    } else {
      return json_read(rr, e, vec.emplace_back());
    }
  });
}
template <class T, class A>
void json_write(Writer& w, const std::vector<T, A>& v) {
  w.begin_array();
  for (const auto& e : v) json_write(w, e);
  w.end_array();
}

// --- maps --------------------------------------------------------------------------------------
template <class T, class H, class Eq, class A>
bool json_read(Reader& r, std::unordered_map<std::string, T, H, Eq, A>& out) {
  out.clear();
  return read_object(r, &out, [](Reader& rr, std::string_view key, void* c) {
    auto& map = *static_cast<std::unordered_map<std::string, T, H, Eq, A>*>(c);
    std::string k(key);  // the key's view ends with the next string read
    T value{};
    if (!json_read(rr, value)) return false;
    map.insert_or_assign(std::move(k), std::move(value));
    return true;
  });
}
template <class T, class H, class Eq, class A>
bool json_read(TreeReader& r, const Value& v, std::unordered_map<std::string, T, H, Eq, A>& out) {
  out.clear();
  return read_object(r, v, &out, [](TreeReader& rr, std::string_view key, const Value& e, void* c) {
    auto& map = *static_cast<std::unordered_map<std::string, T, H, Eq, A>*>(c);
    T value{};
    if (!json_read(rr, e, value)) return false;
    map.insert_or_assign(std::string(key), std::move(value));
    return true;
  });
}
template <class T, class H, class Eq, class A>
void json_write(Writer& w, const std::unordered_map<std::string, T, H, Eq, A>& m) {
  w.begin_object();
  for (const auto& [k, v] : m) {
    w.key(k);
    json_write(w, v);
  }
  w.end_object();
}

// --- untagged choices --------------------------------------------------------------------------
// "data did not match any variant of untagged enum {name}"
std::string untagged_mismatch(std::string_view name);

// Reads a value that may take one of several shapes. The value is first buffered as a tree
// (syntax faults fail at once with the reader's own message and position), then each
// alternative is tried on the tree in order, each on a fresh T; the first that succeeds wins.
// When none does, the read fails with untagged_mismatch(name) and no position of its own (the
// enclosing list or record places it). An alternative is any callable
//   bool(TreeReader&, const Value&, T&)
// e.g. [](TreeReader& t, const Value& v, Element& e) { return json_read(t, v, e.text); }
template <class T, class... Alt>
bool try_untagged(const Value& tree, T& out, Alt&&... alt) {
  bool done = false;
  auto attempt = [&](auto& a) {
    if (done) return;
    TreeReader t;
    T candidate{};
    if (a(t, tree, candidate)) {
      out = std::move(candidate);
      done = true;
    }
  };
  (attempt(alt), ...);
  return done;
}
template <class T, class... Alt>
bool read_untagged(Reader& r, T& out, std::string_view name, Alt&&... alt) {
  Value tree;
  if (!r.buffer(tree)) return false;
  if (try_untagged(tree, out, alt...)) return true;
  return r.fail(untagged_mismatch(name));
}
template <class T, class... Alt>
bool read_untagged(TreeReader& r, const Value& tree, T& out, std::string_view name, Alt&&... alt) {
  if (try_untagged(tree, out, alt...)) return true;
  return r.fail(untagged_mismatch(name));
}

// --- shared member readers and writers ---------------------------------------------------------
// read_optional: null or a T (an absent key is handled by the record). read_list: an array of T.
template <class T>
bool read_optional(Reader& r, std::optional<T>& out) {
  return json_read(r, out);
}
template <class T>
bool read_list(Reader& r, std::vector<T>& out) {
  return json_read(r, out);
}
inline bool read_optional_string(Reader& r, std::optional<std::string>& out) {
  return read_optional(r, out);
}
inline bool read_optional_bool(Reader& r, std::optional<bool>& out) { return read_optional(r, out); }
inline bool read_optional_i64(Reader& r, std::optional<std::int64_t>& out) {
  return read_optional(r, out);
}
inline bool read_optional_u64(Reader& r, std::optional<std::uint64_t>& out) {
  return read_optional(r, out);
}
inline bool read_optional_string_list(Reader& r, std::optional<std::vector<std::string>>& out) {
  return read_optional(r, out);
}

// How an absent optional member is written.
enum class WriteAbsent : std::uint8_t { Skip, Null };

template <class T>
void write_field(Writer& w, std::string_view key, const T& v) {
  w.key(key);
  json_write(w, v);
}
template <class T>
void write_optional_field(Writer& w, std::string_view key, const std::optional<T>& v,
                          WriteAbsent absent = WriteAbsent::Skip) {
  if (!v && absent == WriteAbsent::Skip) return;
  w.key(key);
  json_write(w, v);
}
inline void write_string_field(Writer& w, std::string_view key, std::string_view v) {
  write_field(w, key, v);
}
inline void write_u64_field(Writer& w, std::string_view key, std::uint64_t v) {
  write_field(w, key, v);
}
inline void write_i64_field(Writer& w, std::string_view key, std::int64_t v) {
  write_field(w, key, v);
}
inline void write_bool_field(Writer& w, std::string_view key, bool v) { write_field(w, key, v); }
inline void write_optional_string_field(Writer& w, std::string_view key,
                                        const std::optional<std::string>& v,
                                        WriteAbsent absent = WriteAbsent::Skip) {
  write_optional_field(w, key, v, absent);
}
inline void write_optional_i64_field(Writer& w, std::string_view key,
                                     const std::optional<std::int64_t>& v,
                                     WriteAbsent absent = WriteAbsent::Skip) {
  write_optional_field(w, key, v, absent);
}
inline void write_optional_bool_field(Writer& w, std::string_view key, const std::optional<bool>& v,
                                      WriteAbsent absent = WriteAbsent::Skip) {
  write_optional_field(w, key, v, absent);
}

}  // namespace mirvane::json
