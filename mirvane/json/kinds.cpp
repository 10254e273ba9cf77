/*
 * Implements the built-in kinds of kinds.h for both readers: Reader, which walks the input text,
 * and TreeReader, which walks an already parsed Value, plus the matching writers. Numbers from
 * either reader become a Number; number_to_int range-checks it for each integer width and
 * number_as converts it for floats. Enumerations accept a plain string or a one-key object holding
 * null. The array and object loops are non-template: they take a context pointer and a callback,
 * so the templates in kinds.h supply only a per-element lambda. Failures use fixed wordings of the
 * form "invalid type/value ..., expected {name}".
 */
#include "mirvane/json/kinds.h"

#include <limits>

#include "mirvane/json/internal.h"

namespace mirvane::json {

namespace {

// Only '-' or a digit can open a JSON number, so a leading '+' or '.' is reported as a type
// mismatch before read_number runs.
bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

// Converts a JSON number to integer type I; on failure fills `msg`.
template <class I>
bool number_to_int(const Number& n, I& out, std::string_view name, std::string& msg) {
  using L = std::numeric_limits<I>;
  // UInt checks only the upper bound and Int only the lower one, and an Int never fits an unsigned
  // type; e.g. 300 read as u8 exceeds 255 and gives "invalid value: integer `300`, expected u8".
  switch (n.kind) {
    case Number::Kind::UInt:
      if (n.u <= static_cast<std::uint64_t>(L::max())) {
        out = static_cast<I>(n.u);
        return true;
      }
      msg = "invalid value: integer `" + std::to_string(n.u) + "`, expected ";
      break;
    case Number::Kind::Int:
      // if constexpr keeps the min comparison out of unsigned instantiations, where every Int
      // falls through to the error.
      if constexpr (L::is_signed) {
        if (n.i >= static_cast<std::int64_t>(L::min())) {
          out = static_cast<I>(n.i);
          return true;
        }
      }
      msg = "invalid value: integer `" + std::to_string(n.i) + "`, expected ";
      break;
    // A Double is refused for every integer width, even when its value is whole.
    case Number::Kind::Double:
      msg = "invalid type: floating point `" + format_f64(n.d) + "`, expected ";
      break;
  }
  // The expected type's name is appended once here, so all three failure cases end the same way.
  msg += name;
  return false;
}

// Maps a tree number to the Number the text path uses; any type other than UInt and Int is read as
// a double, so both readers share number_to_int and number_as.
Number number_of(const Value& v) {
  Number n;
  switch (v.type()) {
    case Value::Type::UInt: n.kind = Number::Kind::UInt; n.u = v.as_u64(); break;
    case Value::Type::Int: n.kind = Number::Kind::Int; n.i = v.as_i64(); break;
    default: n.kind = Number::Kind::Double; n.d = v.as_double(); break;
  }
  return n;
}

// Reads a number, or fails with "invalid type: ..., expected {name}".
bool read_number_named(Reader& r, Number& n, std::string_view name) {
  // Checking the first byte first gives an invalid-type error naming the expected type, instead of
  // leaving the fault to read_number.
  if (!starts_number(r.peek())) return r.invalid_type(name);
  return r.read_number(n);
}

template <class I>
bool read_int(Reader& r, I& out, std::string_view name) {
  Number n;
  if (!read_number_named(r, n, name)) return false;
  std::string msg;
  if (number_to_int(n, out, name, msg)) return true;
  // fail_here attaches number_to_int's message to the text reader; the tree variant below uses
  // fail, whose errors carry no position.
  return r.fail_here(std::move(msg));
}

template <class I>
bool read_int(TreeReader& r, const Value& v, I& out, std::string_view name) {
  if (!v.is_number()) return r.invalid_type(v, name);
  std::string msg;
  if (number_to_int(number_of(v), out, name, msg)) return true;
  return r.fail(std::move(msg));
}

// A number as F (double or float). Integers go straight to the nearest F (ties to even), so a
// float never rounds twice on its way from an integer.
template <class F>
F number_as(const Number& n) {
  // Floats take any JSON number with no range or precision check; e.g. the integer 16777217
  // becomes the float 16777216.
  switch (n.kind) {
    case Number::Kind::UInt: return static_cast<F>(n.u);
    case Number::Kind::Int: return static_cast<F>(n.i);
    case Number::Kind::Double: return static_cast<F>(n.d);
  }
  // Reached only if kind holds none of the three enumerators.
  return 0;
}

template <class F>
bool read_float(Reader& r, F& out, std::string_view name) {
  Number n;
  if (!read_number_named(r, n, name)) return false;
  out = number_as<F>(n);
  return true;
}

template <class F>
bool read_float(TreeReader& r, const Value& v, F& out, std::string_view name) {
  if (!v.is_number()) return r.invalid_type(v, name);
  out = number_as<F>(number_of(v));
  return true;
}

// Linear search that returns texts.size() when s is absent, which callers treat as an unknown
// variant; with repeated texts the first index wins.
std::size_t find_text(std::span<const std::string_view> texts, std::string_view s) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == s) return i;
  }
  return texts.size();
}

// For s "x" and texts {"allow", "disallow"} this gives "unknown variant `x`, expected `allow` or
// `disallow`".
std::string unknown_variant(std::string_view s, std::span<const std::string_view> texts) {
  std::string m = "unknown variant `";
  m += s;
  m += "`, expected ";
  m += enum_alternatives(texts);
  return m;
}

}  // namespace

// --- Reader ------------------------------------------------------------------------------------

bool json_read(Reader& r, std::string& out) {
  if (r.peek() != '"') return r.invalid_type("a string");
  return r.read_string(out);
}

bool json_read(Reader& r, bool& out) {
  const int c = r.peek();
  // The first byte chooses which literal to expect; read_literal must then match the rest of it,
  // so "trux" fails there rather than as a type error.
  if (c != 't' && c != 'f') return r.invalid_type("a boolean");
  out = c == 't';
  return r.read_literal(out ? "true" : "false");
}

// Each width passes its own name, which appears in range messages such as "expected u8".
bool json_read(Reader& r, std::int8_t& out) { return read_int(r, out, "i8"); }
bool json_read(Reader& r, std::int16_t& out) { return read_int(r, out, "i16"); }
bool json_read(Reader& r, std::int32_t& out) { return read_int(r, out, "i32"); }
bool json_read(Reader& r, std::int64_t& out) { return read_int(r, out, "i64"); }
bool json_read(Reader& r, std::uint8_t& out) { return read_int(r, out, "u8"); }
bool json_read(Reader& r, std::uint16_t& out) { return read_int(r, out, "u16"); }
bool json_read(Reader& r, std::uint32_t& out) { return read_int(r, out, "u32"); }
bool json_read(Reader& r, std::uint64_t& out) { return read_int(r, out, "u64"); }

bool json_read(Reader& r, double& out) { return read_float(r, out, "f64"); }
bool json_read(Reader& r, float& out) { return read_float(r, out, "f32"); }

bool json_read(Reader& r, Value& out) { return r.parse_value(out); }

// Called with the reader standing on 'n'; read_literal checks the whole word.
bool read_null(Reader& r) { return r.read_literal("null"); }

// --- TreeReader --------------------------------------------------------------------------------

bool json_read(TreeReader& r, const Value& v, std::string& out) {
  if (!v.is_string()) return r.invalid_type(v, "a string");
  out = v.as_string();
  return true;
}

bool json_read(TreeReader& r, const Value& v, bool& out) {
  if (!v.is_bool()) return r.invalid_type(v, "a boolean");
  out = v.as_bool();
  return true;
}

bool json_read(TreeReader& r, const Value& v, std::int8_t& out) { return read_int(r, v, out, "i8"); }
bool json_read(TreeReader& r, const Value& v, std::int16_t& out) {
  return read_int(r, v, out, "i16");
}
bool json_read(TreeReader& r, const Value& v, std::int32_t& out) {
  return read_int(r, v, out, "i32");
}
bool json_read(TreeReader& r, const Value& v, std::int64_t& out) {
  return read_int(r, v, out, "i64");
}
bool json_read(TreeReader& r, const Value& v, std::uint8_t& out) {
  return read_int(r, v, out, "u8");
}
bool json_read(TreeReader& r, const Value& v, std::uint16_t& out) {
  return read_int(r, v, out, "u16");
}
bool json_read(TreeReader& r, const Value& v, std::uint32_t& out) {
  return read_int(r, v, out, "u32");
}
bool json_read(TreeReader& r, const Value& v, std::uint64_t& out) {
  return read_int(r, v, out, "u64");
}

bool json_read(TreeReader& r, const Value& v, double& out) { return read_float(r, v, out, "f64"); }
bool json_read(TreeReader& r, const Value& v, float& out) { return read_float(r, v, out, "f32"); }

// The copy is normalized before it is stored; the source tree is left as it is.
bool json_read(TreeReader&, const Value& v, Value& out) {
  out = v;
  out.normalize();
  return true;
}

// --- writers -----------------------------------------------------------------------------------

void json_write(Writer& w, const std::string& v) { w.string(v); }
void json_write(Writer& w, std::string_view v) { w.string(v); }
void json_write(Writer& w, bool v) { w.boolean(v); }
// Signed widths widen to i64 and unsigned widths to u64, so the Writer needs one routine per
// signedness.
void json_write(Writer& w, std::int8_t v) { w.i64(v); }
void json_write(Writer& w, std::int16_t v) { w.i64(v); }
void json_write(Writer& w, std::int32_t v) { w.i64(v); }
void json_write(Writer& w, std::int64_t v) { w.i64(v); }
void json_write(Writer& w, std::uint8_t v) { w.u64(v); }
void json_write(Writer& w, std::uint16_t v) { w.u64(v); }
void json_write(Writer& w, std::uint32_t v) { w.u64(v); }
void json_write(Writer& w, std::uint64_t v) { w.u64(v); }
void json_write(Writer& w, double v) { w.f64(v); }
void json_write(Writer& w, float v) { w.f32(v); }
void json_write(Writer& w, const Value& v) { w.value(v); }

// --- enumerations ------------------------------------------------------------------------------

std::string enum_alternatives(std::span<const std::string_view> texts) {
  // An empty text list still yields a readable message, so an enumeration with no texts fails with
  // "expected there are no variants".
  if (texts.empty()) return "there are no variants";
  if (texts.size() == 1) return "`" + std::string(texts[0]) + "`";
  if (texts.size() == 2) {
    return "`" + std::string(texts[0]) + "` or `" + std::string(texts[1]) + "`";
  }
  std::string out = "one of ";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    out += "`";
    out += texts[i];
    out += "`";
  }
  return out;
}

// The string_view from read_string is used only before the next read, which the map reader in
// kinds.h notes is when such a view ends.
bool read_enum_index(Reader& r, std::span<const std::string_view> texts, std::size_t& index) {
  const int c = r.peek();
  if (c == '"') {
    std::string_view s;
    if (!r.read_string(s)) return false;
    index = find_text(texts, s);
    if (index == texts.size()) return r.fail_here(unknown_variant(s, texts));
    return true;
  }
  if (c == '{') {
    // {"text": null}: the text as the one key, holding null.
    if (!r.enter()) return false;
    // Only a string key is accepted, so {} fails with invalid type "variant identifier".
    if (r.peek() != '"') return r.invalid_type("variant identifier");
    std::string_view s;
    if (!r.read_string(s)) return false;
    index = find_text(texts, s);
    if (index == texts.size()) return r.fail_here(unknown_variant(s, texts));
    if (!r.colon()) return false;
    // The member's value must be the null literal; e.g. {"allow": 1} is an invalid type against
    // "unit".
    if (r.peek() != 'n') return r.invalid_type("unit");
    if (!read_null(r)) return false;
    // Only '}' may follow the null, so a second member fails with "expected value" and end of
    // input with the EOF message.
    const int e = r.peek();
    if (e == -1) return r.fail_peek("EOF while parsing an object");
    if (e != '}') return r.fail_peek("expected value");
    // advance consumes the '}' and leave then closes the level that enter opened.
    r.advance();
    r.leave();
    return true;
  }
  // peek gives -1 at end of input.
  if (c == -1) return r.fail_peek("EOF while parsing a value");
  return r.fail_peek("expected value");
}

bool read_enum_index(TreeReader& r, const Value& v, std::span<const std::string_view> texts,
                     std::size_t& index) {
  if (v.is_string()) {
    index = find_text(texts, v.as_string());
    if (index == texts.size()) return r.fail(unknown_variant(v.as_string(), texts));
    return true;
  }
  if (v.is_object()) {
    const auto& obj = v.as_object();
    // The size is checked first, so an empty or two-key map gets its own message; obj[0] is then
    // the single key/value pair.
    if (obj.size() != 1) return r.fail("invalid value: map, expected map with a single key");
    index = find_text(texts, obj[0].first);
    if (index == texts.size()) return r.fail(unknown_variant(obj[0].first, texts));
    if (!obj[0].second.is_null()) return r.invalid_type(obj[0].second, "unit");
    return true;
  }
  return r.invalid_type(v, "string or map");
}

// --- containers --------------------------------------------------------------------------------

bool read_array(Reader& r, void* ctx, bool (*element)(Reader&, void*)) {
  // The context pointer goes back to element untouched, letting each list template recover its own
  // vector.
  if (r.peek() != '[') return r.invalid_type("a sequence");
  return r.for_each_element([&] { return element(r, ctx); });
}

bool read_array(TreeReader& r, const Value& v, void* ctx,
                bool (*element)(TreeReader&, const Value&, void*)) {
  if (!v.is_array()) return r.invalid_type(v, "a sequence");
  // Stops at the first failing element, and elements read before it stay in the caller's
  // container.
  for (const auto& e : v.as_array()) {
    if (!element(r, e, ctx)) return false;
  }
  return true;
}

bool read_object(Reader& r, void* ctx, bool (*member)(Reader&, std::string_view, void*)) {
  if (r.peek() != '{') return r.invalid_type("a map");
  // Keys reach member in input order; repeats are left to member, where the map readers keep the
  // last value.
  return r.for_each_member([&](std::string_view key) { return member(r, key, ctx); });
}

bool read_object(TreeReader& r, const Value& v, void* ctx,
                 bool (*member)(TreeReader&, std::string_view, const Value&, void*)) {
  if (!v.is_object()) return r.invalid_type(v, "a map");
  // Walks the members in the order the tree stores them.
  for (const auto& [k, e] : v.as_object()) {
    if (!member(r, k, e, ctx)) return false;
  }
  return true;
}

// For the name Argument this gives "data did not match any variant of untagged enum Argument".
std::string untagged_mismatch(std::string_view name) {
  return "data did not match any variant of untagged enum " + std::string(name);
}

}  // namespace mirvane::json
