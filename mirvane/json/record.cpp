#include "mirvane/json/record.h"

namespace mirvane::json {

std::size_t RecordShape::index_of(std::string_view key) const {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key || (!second_keys[i].empty() && second_keys[i] == key)) return i;
  }
  return keys.size();
}

namespace {

std::string invalid_length(std::size_t i, const RecordShape& shape) {
  std::string m = "invalid length " + std::to_string(i) + ", expected " + shape.expected +
                  " with " + std::to_string(shape.size());
  m += shape.size() == 1 ? " element" : " elements";
  return m;
}

std::string duplicate_field(std::string_view key) {
  return "duplicate field `" + std::string(key) + "`";
}

// The first required member not given, in declaration order, or size().
std::size_t first_missing(const RecordShape& shape, std::uint64_t seen) {
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape.presence[i] == Presence::Required && !(seen & (std::uint64_t{1} << i))) return i;
  }
  return shape.size();
}

}  // namespace

bool read_record(Reader& r, const RecordShape& shape, void* ctx, ReadMember member,
                 std::uint64_t& seen) {
  seen = 0;
  const int c = r.peek();
  if (c == '{') {
    if (!r.enter()) return false;
    r.advance();
    bool first = true;
    bool has = false;
    std::string_view key;
    for (;;) {
      if (!r.next_key(first, has, key)) return false;
      if (!has) break;
      const std::size_t i = shape.index_of(key);
      if (i == shape.size()) {
        if (!r.colon() || !r.skip_value()) return false;
        continue;
      }
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (seen & bit) {
        r.fail(duplicate_field(shape.keys[i]));
        r.place_error_in_object();
        return false;
      }
      seen |= bit;
      if (!r.colon()) return false;
      if (!member(r, i, ctx)) {
        r.place_error_in_object();
        return false;
      }
    }
    r.leave();
    if (!r.end_object()) return false;
    const std::size_t missing = first_missing(shape, seen);
    if (missing != shape.size()) {
      return r.fail_here("missing field `" + std::string(shape.keys[missing]) + "`");
    }
    return true;
  }
  if (c == '[') {
    if (!r.enter()) return false;
    r.advance();
    bool first = true;
    bool has = true;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      if (has && !r.next_element(first, has)) return false;
      if (!has) {
        if (shape.presence[i] == Presence::Defaulted) continue;
        r.fail(invalid_length(i, shape));
        r.place_error_in_array();
        return false;
      }
      seen |= std::uint64_t{1} << i;
      if (!member(r, i, ctx)) {
        r.place_error_in_array();
        return false;
      }
    }
    r.leave();
    return r.end_array();
  }
  return r.invalid_type(shape.expected);
}

bool read_record(TreeReader& r, const Value& v, const RecordShape& shape, void* ctx,
                 ReadTreeMember member, std::uint64_t& seen) {
  seen = 0;
  if (v.is_object()) {
    for (const auto& [key, e] : v.as_object()) {
      const std::size_t i = shape.index_of(key);
      if (i == shape.size()) continue;
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (seen & bit) return r.fail(duplicate_field(shape.keys[i]));
      seen |= bit;
      if (!member(r, i, e, ctx)) return false;
    }
    const std::size_t missing = first_missing(shape, seen);
    if (missing != shape.size()) {
      return r.fail("missing field `" + std::string(shape.keys[missing]) + "`");
    }
    return true;
  }
  if (v.is_array()) {
    const auto& arr = v.as_array();
    for (std::size_t i = 0; i < shape.size(); ++i) {
      if (i >= arr.size()) {
        if (shape.presence[i] == Presence::Defaulted) continue;
        return r.fail(invalid_length(i, shape));
      }
      seen |= std::uint64_t{1} << i;
      if (!member(r, i, arr[i], ctx)) return false;
    }
    if (arr.size() > shape.size()) {
      return r.fail("invalid length " + std::to_string(arr.size()) +
                    ", expected fewer elements in array");
    }
    return true;
  }
  return r.invalid_type(v, shape.expected);
}

}  // namespace mirvane::json
