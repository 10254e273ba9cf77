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
//    untagged choice - is placed by the innermost list, map or record that holds the value,
//    after it has looked at what follows the value (the closing bracket, or a comma and the
//    whitespace after it, in a list; the closing brace in an object).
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
  // Enters one array or object level (the reader stands on its "[" or "{"); fails with
  // "recursion limit exceeded" when this would be the 128th open level.
  bool enter();
  void leave() { ++depth_left_; }

  // --- scalar pieces (the reader must stand at the value after skip_ws/peek) ----------------
  // Reads a JSON string; the view stays valid until the next string is read.
  bool read_string(std::string_view& out);
  bool read_string(std::string& out);
  // Reads a JSON number (standing on "-" or a digit).
  bool read_number(Number& out);
  // Reads the rest of a literal after its first character was consumed ("ull", "rue", "alse").
  bool read_literal_rest(std::string_view rest);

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

  // --- containers (used by kinds; see kinds.h for typical loops) -----------------------------
  // After "[" has been entered and consumed: is there another element? `first` is updated.
  bool next_element(bool& first, bool& has);
  // After the last element: expects "]" (consumes it). Syntax faults as for a record's array
  // form: another element gives "trailing characters", ",]" gives "trailing comma".
  bool end_array();
  // After "{" has been entered and consumed: reads the next key if any (has=false at "}").
  bool next_key(bool& first, bool& has, std::string_view& key);
  // After a key: expects ":".
  bool colon();
  // After the last member: expects "}" (consumes it).
  bool end_object();
  // Places a pending position-less error the way a list (or an array form) does: looks past the
  // value at "]" or "," and the whitespace after it, then takes that position.
  void place_error_in_array();
  // Places a pending position-less error the way an object does: looks past whitespace and a "}".
  void place_error_in_object();

  // Checks that only whitespace follows the top-level value ("trailing characters").
  bool finish();

 private:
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
