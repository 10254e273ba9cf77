/*
 * Produces JSON text. A Writer appends values to one growing string and keeps a stack of flags,
 * one per open array or object, that records whether a member has been written yet. The flags
 * decide where commas go and, in the pretty layout, where line breaks and two spaces per level go.
 * key() sets a flag so the next value skips its separator. String escaping and the shortest
 * round-trip number text are free functions that Writer also uses, and json_string adds escapes
 * for the line and paragraph separators on top of append_escaped.
 */
#include "mirvane/json/writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "mirvane/json/value.h"

namespace mirvane::json {

namespace {

// Lays out shortest round-trip digits: `sci` is std::to_chars' scientific form ("-1.5e-07").
// Plain decimals while 10^(min_exp) <= |v| < 10^max_digits, exponent form otherwise; whole
// numbers get ".0". 64-bit floats use 1e-5 and 1e16, 32-bit floats 1e-6 and 1e13.
std::string layout_number(std::string_view sci, int max_digits, int min_exp) {
  std::string out;
  std::size_t pos = 0;
  if (!sci.empty() && sci[0] == '-') {
    out.push_back('-');
    pos = 1;
  }
  std::string digits;
  int exp = 0;
  for (; pos < sci.size(); ++pos) {
    char c = sci[pos];
    if (c == '.') continue;
    if (c == 'e') {
      std::from_chars(sci.data() + pos + 1 + (sci[pos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                      exp);
      break;
    }
    digits.push_back(c);
  }
  const int len = static_cast<int>(digits.size());
  // Traced for 12.5: sci "1.25e+01" gives digits "125", exp 1, k = -1 and kk = 2, so the second
  // branch writes "12.5". For 100, "1e+02" gives k = 2 and kk = 3, and the first branch writes
  // "100.0".
  const int k = exp - (len - 1);  // value = digits * 10^k
  const int kk = len + k;         // 10^(kk-1) <= value < 10^kk
  if (k >= 0 && kk <= max_digits) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= max_digits) {
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (kk > min_exp && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (len > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    // kk - 1 is the exponent of the first digit. std::to_string drops the '+' and leading zeros
    // that to_chars wrote, so 1e16 comes out as "1e16".
    out += std::to_string(kk - 1);
  }
  return out;
}

template <class F>
std::string format_float(F v, int max_digits, int min_exp) {
  // Non-finite values are handled before to_chars. Writer::f64 and Writer::f32 turn them into null
  // before calling here.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  // Without a precision, scientific to_chars yields the shortest digits that read back to the same
  // value of type F. This is why float and double can give different digits for the same number.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return layout_number(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), max_digits,
                       min_exp);
}

}  // namespace

std::string format_f64(double v) { return format_float(v, 16, -5); }
std::string format_f32(float v) { return format_float(v, 13, -6); }

void append_escaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  // run marks the start of the stretch not yet copied. Ordinary bytes are copied in bulk when an
  // escape or the end is reached, not one at a time.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The cast to unsigned char keeps bytes of 0x80 and above, which covers every byte of a
    // multi-byte UTF-8 sequence, on the pass-through path.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

void Writer::newline_indent() {
  out_.push_back('\n');
  // The indent is depth times two spaces. close() pops before calling this, so a closing bracket
  // lines up with its parent's members.
  out_.append(has_items_.size() * 2, ' ');
}

void Writer::separate() {
  // Outside any container nothing is written before a value.
  if (has_items_.empty()) return;
  if (has_items_.back()) out_.push_back(',');
  if (layout_ == Layout::Pretty) newline_indent();
  // The flag is set after the comma test, so the first member gets no comma and each later one
  // does.
  has_items_.back() = true;
}

void Writer::before_value() {
  // A value right after key() joins its key with no comma or line break. The flag is consumed so
  // the next member separates normally.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  separate();
}

void Writer::key(std::string_view k) {
  // The key, not its value, starts the member, so the comma and line break go before the key.
  separate();
  append_escaped(out_, k);
  out_ += layout_ == Layout::Pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::open(char bracket) {
  before_value();
  out_.push_back(bracket);
  // The new container starts empty, so its first member will get no comma.
  has_items_.push_back(false);
}

void Writer::close(char bracket) {
  const bool had = has_items_.back();
  has_items_.pop_back();
  // Empty containers close at once as "[]" or "{}", while a filled one puts its bracket on a new
  // line. Traced: begin_object, key("a"), u64(1), end_object in pretty layout gives "{\n  \"a\":
  // 1\n}".
  if (had && layout_ == Layout::Pretty) newline_indent();
  out_.push_back(bracket);
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

template <class I>
void Writer::integer(I v) {
  before_value();
  // 24 bytes hold the longest 64-bit integer text, which is 20 characters for both the largest
  // unsigned value and the smallest signed one.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, res.ptr);
}

void Writer::u64(std::uint64_t v) { integer(v); }
void Writer::i64(std::int64_t v) { integer(v); }

void Writer::f64(double v) {
  // The check comes before before_value because null() does its own separation and would otherwise
  // add a second comma.
  if (!std::isfinite(v)) return null();
  before_value();
  out_ += format_f64(v);
}

void Writer::f32(float v) {
  if (!std::isfinite(v)) return null();
  before_value();
  out_ += format_f32(v);
}

void Writer::string(std::string_view s) {
  before_value();
  append_escaped(out_, s);
}

void Writer::raw(std::string_view json) {
  before_value();
  out_ += json;
}

// Walks the Value tree depth-first through the same public calls, so separators and indentation
// come out as they would for hand-written calls.
void Writer::value(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return null();
    case Value::Type::Bool: return boolean(v.as_bool());
    case Value::Type::UInt: return u64(v.as_u64());
    case Value::Type::Int: return i64(v.as_i64());
    case Value::Type::Double: return f64(v.as_double());
    case Value::Type::String: return string(v.as_string());
    case Value::Type::Array:
      begin_array();
      for (const auto& e : v.as_array()) value(e);
      return end_array();
    case Value::Type::Object:
      begin_object();
      for (const auto& [k, e] : v.as_object()) {
        key(k);
        value(e);
      }
      return end_object();
  }
}

std::string json_string(std::string_view text) {
  std::string out;
  // Two extra bytes for the quotes; escapes may still grow the string.
  out.reserve(text.size() + 2);
  append_escaped(out, text);
  // JSON leaves U+2028 and U+2029 as they are. Escaping adds only ASCII, so every E2 80 A8/A9 in
  // `out` is one of those characters.
  for (std::size_t i = 0; (i = out.find("\xE2\x80", i)) != std::string::npos && i + 2 < out.size(); ++i) {
    // Each replacement writes six ASCII bytes, none of them E2, so the search cannot match inside
    // what it just inserted.
    const char last = out[i + 2];
    if (last == '\xA8' || last == '\xA9') out.replace(i, 3, last == '\xA8' ? "\\u2028" : "\\u2029");
  }
  return out;
}

}  // namespace mirvane::json
