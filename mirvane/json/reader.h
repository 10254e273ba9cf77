// Reader: the strict pull reader over one JSON text, and TreeReader: the context for reading
// kinds from an already parsed Value.
//
// Every kind reader has the shape `bool json_read(Reader&, T&)` (and
// `bool json_read(TreeReader&, const Value&, T&)`): it returns false after recording the first
// fault in the reader; the caller stops at once. No exceptions are used.
//
// Error positions follow one rule set:
//  * syntax faults take the position after the offending character (fail_peek);
//  * faults about a whole value are placed by the kind reader right after that value;
//  * a fault recorded without a position (fail) - for example by a custom kind such as an
//    untagged choice - is placed by the container walk (for_each_element, for_each_member)
//    of the innermost list, map or record that holds the value, after it has looked at what
//    follows the value (the closing bracket, or a comma and the whitespace after it, in an
//    array; the whitespace and a closing brace in an object). A key refused by the walk's key
//    check is placed right after the key and its whitespace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mirvane/json/error.h"
#include "mirvane/json/value.h"

namespace mirvane::json {

enum class Input : std::uint8_t {
  Text,   // already valid text: strings are not checked for UTF-8
  Bytes,  // raw bytes: keys and strings that are read must be UTF-8 ("invalid unicode code point")
};

// A JSON number as the reader sees it.
struct Number {
  enum class Kind : std::uint8_t { UInt, Int, Double } kind = Kind::UInt;
  std::uint64_t u = 0;  // Kind::UInt
  std::int64_t i = 0;   // Kind::Int (always negative)
  double d = 0;         // Kind::Double
};

class Reader {
 public:
  // The reader works on the caller's buffer; it must outlive the reader.
  Reader(std::string_view input, Input mode);

  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // --- error state ---------------------------------------------------------------------------
  const JsonError& error() const { return error_; }
  JsonError take_error() { return std::move(error_); }
  // Records an error without a position (placed later by the enclosing container). Returns false.
  bool fail(std::string message);
  // Records an error at the current position (bytes consumed so far). Returns false.
  bool fail_here(std::string message);
  // Records an error counting the next character as consumed (syntax faults). Returns false.
  bool fail_peek(std::string message);
  // Gives a recorded position-less error the current position (no-op otherwise).
  void place_error();

  // --- position ------------------------------------------------------------------------------
  Input mode() const { return mode_; }
  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
  bool at_end() const { return p_ == end_; }
  // Skips JSON whitespace (space, tab, line feed, carriage return).
  void skip_ws();
  // Skips whitespace and returns the next character without consuming it, or -1 at the end.
  int peek();
  void advance() { ++p_; }

  // --- nesting -------------------------------------------------------------------------------
  // Enters one array or object level: consumes the "[" or "{" the reader stands on; fails with
  // "recursion limit exceeded" when this would be the 128th open level.
  bool enter();
  void leave() { ++depth_left_; }

  // --- scalar pieces (the reader must stand at the value after skip_ws/peek) ----------------
  // Reads a JSON string; the view stays valid until the next string is read.
  bool read_string(std::string_view& out);
  bool read_string(std::string& out);
  // Reads a JSON number (standing on "-" or a digit).
  bool read_number(Number& out);
  // Reads a literal ("null", "true", "false") whose first character the reader stands on.
  bool read_literal(std::string_view word);

  // --- whole values --------------------------------------------------------------------------
  // Skips one well-formed value without building it and without counting nesting (iterative:
  // any depth is fine). Strings inside it are not checked for UTF-8.
  bool skip_value();
  // Reads one value as a parsed Value (keys sorted, last duplicate kept); nesting counts.
  bool parse_value(Value& out);
  // Reads one value as a buffered Value (members in input order, duplicates kept); nesting
  // counts. Used to try several shapes of one value (see read_untagged in kinds.h).
  bool buffer(Value& out);

  // Fails with "invalid type: {unexpected}, expected {expected}", consuming a scalar value first
  // (position after it) or standing before "[" / "{" (position before it). A character that
  // starts no value gives "expected value"; the end of input "EOF while parsing a value".
  bool invalid_type(std::string_view expected);

  // --- containers: the one walk over arrays and objects ----------------------------------------
  // The walk owns every container step - entering a nesting level, the separators, leaving, the
  // closing bracket - and where a position-less fault recorded inside it lands (see above). The
  // reader must stand on the opening bracket (after peek()); the caller has checked the kind.
  static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

  // Reads an array: `element()` (returning bool) reads one element and is called once per
  // element. At most `limit` elements are read (a record's array form); after that, anything
  // but "]" gives "trailing characters" and ",]" gives "trailing comma".
  template <class Element>
  bool for_each_element(Element&& element, std::size_t limit = kNoLimit);

  // Reads an object: for each member, `key_check(key)` is called after its key has been read
  // (before the ":"), then `member(key)` after the ":" to read the value. The key's view is
  // valid until the next string is read. A position-less refusal of key_check is placed right
  // after the key and its whitespace.
  template <class KeyCheck, class Member>
  bool for_each_member(KeyCheck&& key_check, Member&& member);
  template <class Member>
  bool for_each_member(Member&& member) {
    return for_each_member([](std::string_view) { return true; }, member);
  }

  // After a key: expects ":".
  bool colon();

  // Checks that only whitespace follows the top-level value ("trailing characters").
  bool finish();

 private:
  // The walk's steps. After "[" has been entered and consumed: is there another element?
  // `first` is updated.
  bool next_element(bool& first, bool& has);
  // After the last element: expects "]" (consumes it); another element gives "trailing
  // characters", ",]" gives "trailing comma".
  bool end_array();
  // After "{" has been entered and consumed: reads the next key if any (has=false at "}").
  bool next_key(bool& first, bool& has, std::string_view& key);
  // After the last member: expects "}" (consumes it).
  bool end_object();
  // Places a pending position-less fault as an array does: looks past the value at "]" or ","
  // and the whitespace after it, then takes that position.
  void place_error_in_array();
  // Places a pending position-less fault as an object does: looks past whitespace and a "}".
  void place_error_in_object();

  // What the syntax check of a number learns on the way.
  struct NumberText {
    bool integer = true;               // neither a fraction nor an exponent
    bool fits = true;                  // the integer digits fit in 64 bits...
    std::uint64_t integer_digits = 0;  // ...and give this value
  };
  // Checks one number's syntax (the reader stands on "-" or a digit).
  bool scan_number(NumberText& out);
  bool parse_string_raw(std::string_view& out, bool validate_utf8, bool keep);
  bool read_tree(Value& out, bool sorted);
  bool fail_at(std::string message, std::size_t offset);

  const char* begin_;
  const char* p_;
  const char* end_;
  Input mode_;
  int depth_left_ = 128;
  JsonError error_;
  bool has_error_ = false;
  std::string scratch_;
};

template <class Element>
bool Reader::for_each_element(Element&& element, std::size_t limit) {
  if (!enter()) return false;
  bool first = true;
  bool has = true;
  for (std::size_t n = 0; n < limit; ++n) {
    if (!next_element(first, has)) return false;
    if (!has) break;
    if (!element()) {
      place_error_in_array();
      return false;
    }
  }
  leave();
  return end_array();
}

template <class KeyCheck, class Member>
bool Reader::for_each_member(KeyCheck&& key_check, Member&& member) {
  if (!enter()) return false;
  bool first = true;
  bool has = true;
  std::string_view key;
  for (;;) {
    if (!next_key(first, has, key)) return false;
    if (!has) break;
    if (!key_check(key)) {
      skip_ws();
      place_error();
      return false;
    }
    if (!colon()) return false;
    if (!member(key)) {
      place_error_in_object();
      return false;
    }
  }
  leave();
  return end_object();
}

// Reading kinds from an already parsed (or buffered) Value. Errors carry no position.
class TreeReader {
 public:
  const JsonError& error() const { return error_; }
  JsonError take_error() { return std::move(error_); }
  // Records the error message. Returns false.
  bool fail(std::string message);
  // Fails with "invalid type: {describe_unexpected(v)}, expected {expected}".
  bool invalid_type(const Value& v, std::string_view expected);

 private:
  JsonError error_;
};

}  // namespace mirvane::json
