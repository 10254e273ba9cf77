// Writer: compact or two-space indented JSON output, and the number formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirvane::json {

class Value;

enum class Layout : std::uint8_t {
  Compact,  // no spaces or line breaks at all
  Pretty,   // two-space indent, "key": value, one member or element per line, [] and {} when empty
};

class Writer {
 public:
  explicit Writer(Layout layout = Layout::Compact) : layout_(layout) {}

  // Containers. Inside an object, call key() before each value.
  void begin_object();
  void key(std::string_view k);
  void end_object();
  void begin_array();
  void end_array();

  // Scalars.
  void null();
  void boolean(bool b);
  void u64(std::uint64_t v);
  void i64(std::int64_t v);
  void f64(double v);  // shortest round-trip text (format_f64); NaN and infinities as null
  void f32(float v);   // shortest text that reads back as the same float (format_f32)
  void string(std::string_view s);
  void value(const Value& v);
  // Appends already formed JSON text as one value.
  void raw(std::string_view json);

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  // Starts a member or element: a comma after an earlier one and, when pretty, a new line.
  void separate();
  // The same before a value, unless it follows its key.
  void before_value();
  void newline_indent();
  void open(char bracket);
  void close(char bracket);
  template <class I>
  void integer(I v);

  std::string out_;
  Layout layout_;
  std::vector<bool> has_items_;  // per open container: something written already
  bool after_key_ = false;
};

// Appends s as a JSON string: \" \\ \b \t \n \f \r, other characters below U+0020 as \u00xx,
// everything else (slash and non-ASCII included) unchanged.
void append_escaped(std::string& out, std::string_view s);

// `text` as a JSON string literal: append_escaped between quotes, and the line and paragraph
// separators escaped too, so the text is also a valid script literal.
std::string json_string(std::string_view text);

// Shortest text that reads back to the same double: plain decimals from 1e-5 up to below 1e16,
// whole numbers with ".0" (1.0, 100.0, -0.0), otherwise exponent form (1e16, 1.5e-7, -2.5e300).
// Non-finite values give "NaN", "inf" or "-inf" (the writer writes them as null).
std::string format_f64(double v);
// The same format with the shortest digits of a 32-bit float (15.869141 for 15.869141f).
std::string format_f32(float v);

}  // namespace mirvane::json
