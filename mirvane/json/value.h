// Value: an in-memory JSON value tree (no positions).
//
// Two flavours share this type:
//  * a parsed value (parse_value_text / parse_value_bytes, or a `Value` record member): object
//    keys stand in ascending byte order and a repeated key keeps its last value;
//  * a buffered value (Reader::buffer, used by read_untagged): object members stay in input order
//    and repeated keys are kept, so that a record read from it can still refuse duplicates.
// Numbers keep their JSON kind: non-negative integers as u64, negative integers as i64, numbers
// with a fraction or exponent (and -0) as double.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "mirvane/json/error.h"
#include "platform/result.h"

namespace mirvane::json {

class Value {
 public:
  enum class Type : std::uint8_t { Null, Bool, UInt, Int, Double, String, Array, Object };
  using Array = std::vector<Value>;
  using Member = std::pair<std::string, Value>;
  using Object = std::vector<Member>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  // Integers: non-negative values are held as UInt, negative ones as Int.
  Value(int v) { set_signed(v); }
  Value(long v) { set_signed(v); }
  Value(long long v) { set_signed(v); }
  Value(unsigned v) : v_(static_cast<std::uint64_t>(v)) {}
  Value(unsigned long v) : v_(static_cast<std::uint64_t>(v)) {}
  Value(unsigned long long v) : v_(static_cast<std::uint64_t>(v)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  static Value from_i64(std::int64_t v) { return Value(static_cast<long long>(v)); }
  static Value from_u64(std::uint64_t v) { return Value(static_cast<unsigned long long>(v)); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_integer() const { return type() == Type::UInt || type() == Type::Int; }
  bool is_number() const { return is_integer() || type() == Type::Double; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  // Accessors; calling one for another type is a programming error (std::bad_variant_access).
  bool as_bool() const { return std::get<bool>(v_); }
  std::uint64_t as_u64() const { return std::get<std::uint64_t>(v_); }  // Type::UInt
  std::int64_t as_i64() const { return std::get<std::int64_t>(v_); }    // Type::Int
  double as_double() const { return std::get<double>(v_); }             // Type::Double
  // Any number as a double (integers converted).
  double number_as_double() const;
  const std::string& as_string() const { return std::get<std::string>(v_); }
  std::string& as_string() { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }

  // Object lookup: the last member with this exact key, or nullptr (also when not an object).
  const Value* find(std::string_view key) const;
  // Object update keeping ascending key order; replaces an existing key. Turns null into {}.
  void set(std::string key, Value v);
  // Sorts object members by key (byte order) and keeps the last of repeated keys, recursively.
  void normalize();

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  void set_signed(long long v) {
    if (v >= 0) {
      v_ = static_cast<std::uint64_t>(v);
    } else {
      v_ = static_cast<std::int64_t>(v);
    }
  }

  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object>
      v_;
};

// Parses one JSON value (whitespace around it allowed, nothing else) into a parsed value:
// keys sorted, last duplicate kept, nesting limited to 127 levels. The byte form checks UTF-8.
ostrel::Result<Value, JsonError> parse_value_text(std::string_view text);
ostrel::Result<Value, JsonError> parse_value_bytes(std::string_view bytes);

// The "unexpected" part of "invalid type: {unexpected}, expected {expected}" for a value:
// null, boolean `true`, integer `5`, floating point `1.0`, string "x", sequence, map.
std::string describe_unexpected(const Value& v);

}  // namespace mirvane::json
