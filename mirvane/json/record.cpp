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

std::string missing_field(std::string_view key) {
  return "missing field `" + std::string(key) + "`";
}

// The member a key names, or shape.size() for a key that names none, marked in `seen`;
// `repeated` when it was marked already.
std::size_t claim_key(const RecordShape& shape, std::string_view key, std::uint64_t& seen,
                      bool& repeated) {
  const std::size_t i = shape.index_of(key);
  if (i == shape.size()) return i;
  const std::uint64_t bit = std::uint64_t{1} << i;
  repeated = (seen & bit) != 0;
  seen |= bit;
  return i;
}

// After the object form: the first required member not given, in declaration order, or size().
std::size_t first_missing(const RecordShape& shape, std::uint64_t seen) {
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape.presence[i] == Presence::Required && !(seen & (std::uint64_t{1} << i))) return i;
  }
  return shape.size();
}

// After an array form of `given` members: the first member past its end that is not
// defaulted, or size(). The invalid length names that member's index.
std::size_t first_cut_off(const RecordShape& shape, std::size_t given) {
  for (std::size_t i = given; i < shape.size(); ++i) {
    if (shape.presence[i] != Presence::Defaulted) return i;
  }
  return shape.size();
}

}  // namespace

bool read_record(Reader& r, const RecordShape& shape, void* ctx, ReadMember member,
                 std::uint64_t& seen) {
  seen = 0;
  const int c = r.peek();
  const std::size_t none = shape.size();
  if (c == '{') {
    std::size_t i = none;  // the member of the current key
    const bool ok = r.for_each_member(
        [&](std::string_view key) {
          bool repeated = false;
          i = claim_key(shape, key, seen, repeated);
          return !repeated || r.fail(duplicate_field(shape.keys[i]));
        },
        [&](std::string_view) { return i == none ? r.skip_value() : member(r, i, ctx); });
    if (!ok) return false;
    // Placed after the closing brace.
    const std::size_t missing = first_missing(shape, seen);
    return missing == none || r.fail_here(missing_field(shape.keys[missing]));
  }
  if (c == '[') {
    std::size_t n = 0;  // members given
    const auto next = [&] {
      seen |= std::uint64_t{1} << n;
      return member(r, n++, ctx);
    };
    if (!r.for_each_element(next, none)) return false;
    // Placed after the closing bracket.
    const std::size_t cut = first_cut_off(shape, n);
    return cut == none || r.fail_here(invalid_length(cut, shape));
  }
  return r.invalid_type(shape.expected);
}

bool read_record(TreeReader& r, const Value& v, const RecordShape& shape, void* ctx,
                 ReadTreeMember member, std::uint64_t& seen) {
  seen = 0;
  if (v.is_object()) {
    for (const auto& [key, e] : v.as_object()) {
      bool repeated = false;
      const std::size_t i = claim_key(shape, key, seen, repeated);
      if (repeated) return r.fail(duplicate_field(shape.keys[i]));
      if (i != shape.size() && !member(r, i, e, ctx)) return false;
    }
    const std::size_t missing = first_missing(shape, seen);
    return missing == shape.size() || r.fail(missing_field(shape.keys[missing]));
  }
  if (v.is_array()) {
    const auto& arr = v.as_array();
    for (std::size_t i = 0; i < arr.size() && i < shape.size(); ++i) {
      seen |= std::uint64_t{1} << i;
      if (!member(r, i, arr[i], ctx)) return false;
    }
    const std::size_t cut = first_cut_off(shape, arr.size());
    if (cut != shape.size()) return r.fail(invalid_length(cut, shape));
    if (arr.size() > shape.size()) {
      return r.fail("invalid length " + std::to_string(arr.size()) +
                    ", expected fewer elements in array");
    }
    return true;
  }
  return r.invalid_type(v, shape.expected);
}

}  // namespace mirvane::json
