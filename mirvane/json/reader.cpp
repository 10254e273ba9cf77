/*
 * Implements a strict pull reader over one JSON text in the caller's buffer, moving a cursor `p_`
 * between `begin_` and `end_`. Each step returns false after it records the first fault in
 * `error_`. The line and column of a fault come from its byte offset, and faults recorded without
 * a position are placed later by the container walks. Scalars go through `read_literal`,
 * `parse_string_raw` and `scan_number`/`read_number`. `read_tree` builds a `Value` recursively and
 * counts nesting through `enter`/`leave`, while `skip_value` checks syntax iteratively with its
 * own bracket stack. `TreeReader` records only position-less errors.
 */
#include "mirvane/json/reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "mirvane/json/internal.h"
#include "platform/percent.h"
#include "platform/utf8.h"

namespace mirvane::json {

namespace {

// Messages for the end of input, shared by the value, string, list and object paths so each fault
// names the construct left open.
constexpr const char kEofValue[] = "EOF while parsing a value";
constexpr const char kEofString[] = "EOF while parsing a string";
constexpr const char kEofList[] = "EOF while parsing a list";
constexpr const char kEofObject[] = "EOF while parsing an object";

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// For a number text whose double conversion is out of range: does it overflow (rather than
// underflow)? Compares the position of the first significant digit plus the exponent.
bool number_overflows(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  // With `lead` set this way the number is 0.d… × 10^lead, so its magnitude lies in
  // [10^(lead+exp-1), 10^(lead+exp)). For example, "1e400" gives lead 1 and exp 400, while
  // "0.001e-400" gives lead -2 and exp -400.
  long long lead = 0;  // decimal exponent of the first significant digit, plus one
  bool found = false;
  long long int_digits = 0;
  for (; i < t.size() && is_digit(t[i]); ++i) {
    if (!found && t[i] != '0') {
      found = true;
      lead = 0;
    }
    if (found) ++int_digits;
  }
  // Counts the integer digits from the first nonzero one, so "00123" gives lead 3.
  if (found) lead = int_digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    long long pos = 0;
    for (; i < t.size() && is_digit(t[i]); ++i) {
      ++pos;
      if (!found && t[i] != '0') {
        found = true;
        lead = -(pos - 1);
      }
    }
  }
  long long exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    for (; i < t.size() && is_digit(t[i]); ++i) {
      // Stops accumulating once the exponent reaches 1e9, so a very long exponent cannot overflow
      // `long long` and its sign still decides the result.
      if (exp < 1000000000) exp = exp * 10 + (t[i] - '0');
    }
    if (neg) exp = -exp;
  }
  // A positive sum means the magnitude is at least 1, so an out-of-range conversion was an
  // overflow. A mantissa with no nonzero digit never counts as one.
  return found && lead + exp > 0;
}

}  // namespace

Reader::Reader(std::string_view input, Input mode)
    : begin_(input.data()), p_(input.data()), end_(input.data() + input.size()), mode_(mode) {}

bool Reader::fail_at(std::string message, std::size_t offset) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (const char* q = begin_; q < begin_ + offset;) {
    const void* nl = std::memchr(q, '\n', static_cast<std::size_t>(begin_ + offset - q));
    if (!nl) break;
    ++line;
    q = static_cast<const char*>(nl) + 1;
    line_start = static_cast<std::size_t>(q - begin_);
  }
  error_ = JsonError::at(std::move(message), line, offset - line_start);
  has_error_ = true;
  return false;
}

// Records the fault without a position; `place_error` or a container walk gives it one later.
bool Reader::fail(std::string message) {
  error_ = JsonError::plain(std::move(message));
  has_error_ = true;
  return false;
}

bool Reader::fail_here(std::string message) { return fail_at(std::move(message), offset()); }

// Treats the next character as consumed, clamped to the input size so a fault at the end of input
// never points past the buffer.
bool Reader::fail_peek(std::string message) {
  const std::size_t size = static_cast<std::size_t>(end_ - begin_);
  return fail_at(std::move(message), std::min(offset() + 1, size));
}

// Acts only on a pending fault that has no position. It moves the message out and records it again
// at the current offset.
void Reader::place_error() {
  if (has_error_ && !error_.has_position()) {
    std::string m = std::move(error_.message);
    fail_here(std::move(m));
  }
}

void Reader::skip_ws() {
  while (p_ < end_) {
    const char c = *p_;
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
    ++p_;
  }
}

// Returns the byte as unsigned, so bytes of 0x80 and above stay distinct from the -1 end marker.
int Reader::peek() {
  skip_ws();
  return p_ < end_ ? static_cast<unsigned char>(*p_) : -1;
}

// `depth_left_` starts at 128 and is decremented first, so the 128th open level reaches 0 and
// fails. The increment on that path restores the count, and the bracket is left unconsumed,
// although `fail_peek` places the fault after it.
bool Reader::enter() {
  if (--depth_left_ == 0) {
    ++depth_left_;
    return fail_peek("recursion limit exceeded");
  }
  ++p_;
  return true;
}

// The caller's switch has already matched the first letter. A mismatch is placed after the wrong
// character because `p_` advances before the failure.
bool Reader::read_literal(std::string_view word) {
  ++p_;  // the first character, already seen
  for (char expected : word.substr(1)) {
    if (p_ == end_) return fail_here(kEofValue);
    if (*p_++ != expected) return fail_here("expected ident");
  }
  return true;
}

// Reads the rest of a string after its opening quote. `keep`: build the text (escapes resolved,
// surrogates checked); otherwise only check the syntax (skipping).
bool Reader::parse_string_raw(std::string_view& out, bool validate_utf8, bool keep) {
  // `start` keeps the raw text between the quotes for the UTF-8 check, and `seg` marks the start
  // of the current run without escapes, which is copied in one piece.
  const char* start = p_;
  const char* seg = p_;
  bool escaped = false;
  if (keep) scratch_.clear();
  for (;;) {
    // Fast scan: stops only at a quote, a backslash or a control byte.
    while (p_ < end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++p_;
    }
    if (p_ == end_) return fail_at(kEofString, static_cast<std::size_t>(end_ - begin_));
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      // The check covers the raw bytes, with escapes still in their ASCII form, and the fault is
      // placed after the closing quote.
      if (validate_utf8 &&
          !ostrel::is_valid_utf8(std::string_view(start, static_cast<std::size_t>(p_ - start)))) {
        ++p_;
        return fail_here("invalid unicode code point");
      }
      if (keep) {
        // Without escapes the view points into the input itself. With escapes it points into
        // `scratch_`, which the next kept string clears, so a view lasts only until the next
        // string is read.
        if (escaped) {
          scratch_.append(seg, p_);
          out = scratch_;
        } else {
          out = std::string_view(seg, static_cast<std::size_t>(p_ - seg));
        }
      }
      ++p_;
      return true;
    }
    if (c != '\\') {
      ++p_;
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    // Flushes the plain run before the escape is decoded.
    if (keep) scratch_.append(seg, p_);
    escaped = true;
    ++p_;
    if (p_ == end_) return fail_at(kEofString, static_cast<std::size_t>(end_ - begin_));
    const char e = *p_++;
    switch (e) {
      case '"': if (keep) scratch_.push_back('"'); break;
      case '\\': if (keep) scratch_.push_back('\\'); break;
      case '/': if (keep) scratch_.push_back('/'); break;
      case 'b': if (keep) scratch_.push_back('\b'); break;
      case 'f': if (keep) scratch_.push_back('\f'); break;
      case 'n': if (keep) scratch_.push_back('\n'); break;
      case 'r': if (keep) scratch_.push_back('\r'); break;
      case 't': if (keep) scratch_.push_back('\t'); break;
      case 'u': {
        // Reads exactly four hex digits. A bad digit is placed after itself, and the end of input
        // is placed at the input's end.
        auto hex4 = [&](std::uint32_t& v) {
          v = 0;
          for (int i = 0; i < 4; ++i) {
            if (p_ == end_) return fail_at(kEofString, static_cast<std::size_t>(end_ - begin_));
            const int h = ostrel::hex_digit_value(*p_++);
            if (h < 0) return fail_here("invalid escape");
            v = v * 16 + static_cast<std::uint32_t>(h);
          }
          return true;
        };
        std::uint32_t n = 0;
        if (!hex4(n)) return false;
        // Skipping checks only the hex syntax, not surrogate pairing.
        if (!keep) break;
        if (n >= 0xDC00 && n <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
        if (n < 0xD800 || n > 0xDBFF) {
          ostrel::append_utf8(scratch_, n);
          break;
        }
        for (char want : {'\\', 'u'}) {
          if (p_ == end_) return fail_at(kEofString, static_cast<std::size_t>(end_ - begin_));
          if (*p_++ != want) return fail_here("unexpected end of hex escape");
        }
        std::uint32_t n2 = 0;
        if (!hex4(n2)) return false;
        if (n2 < 0xDC00 || n2 > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
        ostrel::append_utf8(scratch_, 0x10000 + (((n - 0xD800) << 10) | (n2 - 0xDC00)));
        break;
      }
      default: return fail_here("invalid escape");
    }
    // The next plain run starts after the escape.
    seg = p_;
  }
}

bool Reader::read_string(std::string_view& out) {
  ++p_;  // the opening quote
  // Raw bytes are checked for UTF-8 only in `Bytes` mode.
  return parse_string_raw(out, mode_ == Input::Bytes, true);
}

bool Reader::read_string(std::string& out) {
  std::string_view v;
  if (!read_string(v)) return false;
  // Copies the text, because the view may point into `scratch_`.
  out.assign(v);
  return true;
}

// Inlined into read_number, which every number of every record goes through.
[[gnu::always_inline]] inline bool Reader::scan_number(NumberText& out) {
  // The caller guarantees that `p_` stands on "-" or a digit, so dereferencing it here is in
  // bounds.
  if (*p_ == '-') ++p_;
  if (p_ == end_) return fail_here(kEofValue);
  const char first = *p_++;
  std::uint64_t mant = 0;
  bool fits = true;
  bool integer = true;
  if (first == '0') {
    // A leading zero followed by a digit, such as "01", is refused, with the fault placed after
    // the second digit.
    if (p_ < end_ && is_digit(*p_)) return fail_peek("invalid number");
  } else if (is_digit(first)) {
    mant = static_cast<std::uint64_t>(first - '0');
    while (p_ < end_ && is_digit(*p_)) {
      const auto d = static_cast<std::uint64_t>(*p_ - '0');
      // `mant*10+d` fits exactly when `mant <= (max-d)/10`, using integer division. After the
      // first overflow, `mant` stays frozen while the remaining digits are still consumed;
      // 18446744073709551616 ends with `fits` false.
      if (mant > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
        fits = false;
      } else if (fits) {
        mant = mant * 10 + d;
      }
      ++p_;
    }
  } else {
    return fail_here("invalid number");
  }
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    integer = false;
    // The fraction needs at least one digit, so "1." at the end of input is an EOF fault.
    if (p_ == end_) return fail_peek(kEofValue);
    if (!is_digit(*p_)) return fail_peek("invalid number");
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    integer = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_) return fail_here(kEofValue);
    // The exponent needs at least one digit after its optional sign, and the fault is placed after
    // the character that was checked.
    if (!is_digit(*p_++)) return fail_here("invalid number");
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  // Only the integer part is accumulated; fraction and exponent digits are checked for syntax
  // only.
  out = NumberText{integer, fits, mant};
  return true;
}

bool Reader::read_number(Number& out) {
  const char* start = p_;
  const bool neg = *p_ == '-';
  NumberText scanned;
  if (!scan_number(scanned)) return false;
  if (scanned.integer && scanned.fits) {
    const std::uint64_t mant = scanned.integer_digits;
    if (!neg) {
      out.kind = Number::Kind::UInt;
      out.u = mant;
      return true;
    }
    // A magnitude of 2^63 maps to the int64 minimum directly, because 2^63 cannot be negated as an
    // `int64_t`.
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    // Zero is excluded, so "-0" becomes the double -0.0, and magnitudes above 2^63, such as
    // -9223372036854775809, fall through to double.
    if (mant != 0 && mant <= kMinMagnitude) {
      out.kind = Number::Kind::Int;
      out.i = mant == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(mant);
      return true;
    }
    // -0 and integers below the i64 range are floating-point numbers.
  }
  // Fractions, exponents and integers beyond 64 bits.
  out.kind = Number::Kind::Double;
  const std::string_view text(start, static_cast<std::size_t>(p_ - start));
  double d = 0;
  // Converts the whole text, sign included.
  const auto res = std::from_chars(text.data(), text.data() + text.size(), d);
  // On overflow the number is refused; on underflow, such as "1e-400", it becomes a zero with the
  // text's sign.
  if (res.ec == std::errc::result_out_of_range) {
    if (number_overflows(text)) return fail_here("number out of range");
    d = neg ? -0.0 : 0.0;
  }
  out.d = d;
  return true;
}

// A scalar is read in full so that its own syntax faults come first and the type fault lands after
// it; an array or object is left unconsumed.
bool Reader::invalid_type(std::string_view expected) {
  // A scalar is read (its own syntax faults come first); an array or object is only named.
  Value seen;
  switch (peek()) {
    case '[': seen = Value::Array(); break;
    case '{': seen = Value::Object(); break;
    default:
      if (!read_tree(seen, false)) return false;
  }
  std::string msg = "invalid type: " + describe_unexpected(seen) + ", expected ";
  msg += expected;
  return fail_here(std::move(msg));
}

// The first element needs no comma. A comma followed by "]" is a trailing comma, and a comma at
// the end of input is an EOF fault for a value.
bool Reader::next_element(bool& first, bool& has) {
  int c = peek();
  if (c == -1) return fail_peek(kEofList);
  if (c == ']') {
    has = false;
    return true;
  }
  if (first) {
    first = false;
    has = true;
    return true;
  }
  if (c != ',') return fail_peek("expected `,` or `]`");
  ++p_;
  c = peek();
  if (c == ']') return fail_peek("trailing comma");
  if (c == -1) return fail_peek(kEofValue);
  has = true;
  return true;
}

// Also reached when `for_each_element` hits its limit. With limit 2, "[1,2,3]" gives "trailing
// characters" after the second comma, and "[1,2,]" gives "trailing comma".
bool Reader::end_array() {
  int c = peek();
  if (c == ']') {
    ++p_;
    return true;
  }
  if (c == ',') {
    ++p_;
    c = peek();
    return fail_peek(c == ']' ? "trailing comma" : "trailing characters");
  }
  if (c == -1) return fail_peek(kEofList);
  return fail_peek("trailing characters");
}

// A leading comma before the first key reaches the final branch and gives "key must be a string".
bool Reader::next_key(bool& first, bool& has, std::string_view& key) {
  int c = peek();
  if (c == -1) return fail_peek(kEofObject);
  if (c == '}') {
    has = false;
    return true;
  }
  if (c == ',' && !first) {
    ++p_;
    c = peek();
  } else if (first) {
    first = false;
  } else {
    return fail_peek("expected `,` or `}`");
  }
  if (c == '"') {
    has = true;
    // Keys go through `read_string`, so `Bytes` mode checks them for UTF-8 too.
    return read_string(key);
  }
  if (c == '}') return fail_peek("trailing comma");
  if (c == -1) return fail_peek(kEofValue);
  return fail_peek("key must be a string");
}

bool Reader::colon() {
  const int c = peek();
  if (c == ':') {
    ++p_;
    return true;
  }
  return fail_peek(c == -1 ? kEofObject : "expected `:`");
}

bool Reader::end_object() {
  const int c = peek();
  if (c == '}') {
    ++p_;
    return true;
  }
  if (c == ',') return fail_peek("trailing comma");
  if (c == -1) return fail_peek(kEofObject);
  return fail_peek("trailing characters");
}

// Consumes a following "]" or "," and the whitespace after a comma, so the fault lands past them.
// Reading stops after this, so moving `p_` has no other effect.
void Reader::place_error_in_array() {
  if (!has_error_ || error_.has_position()) return;
  const int c = peek();
  if (c == ']') {
    ++p_;
  } else if (c == ',') {
    ++p_;
    skip_ws();
  }
  place_error();
}

// `peek` skips the whitespace, then a closing "}" is consumed before the fault is placed.
void Reader::place_error_in_object() {
  if (!has_error_ || error_.has_position()) return;
  if (peek() == '}') ++p_;
  place_error();
}

// Only whitespace may follow the top-level value.
bool Reader::finish() {
  skip_ws();
  if (p_ != end_) return fail_peek("trailing characters");
  return true;
}

// `stack` stands in for recursion, so depth is bounded only by memory and `depth_left_` is never
// touched.
bool Reader::skip_value() {
  std::string stack;  // open '[' and '{', innermost last
  std::string_view ignored;
  // A key is checked for string syntax only, then the ":" after it is required.
  auto skip_key = [&]() {  // standing on '"'
    ++p_;
    return parse_string_raw(ignored, false, false) && colon();
  };
  for (;;) {
    // A value must begin here.
    const int c = peek();
    switch (c) {
      case -1: return fail_peek(kEofValue);
      case 'n': if (!read_literal("null")) return false; break;
      case 't': if (!read_literal("true")) return false; break;
      case 'f': if (!read_literal("false")) return false; break;
      case '"': ++p_; if (!parse_string_raw(ignored, false, false)) return false; break;
      case '[': {
        ++p_;
        const int n = peek();
        // Empty containers close at once, so every entry on `stack` has at least one element or
        // member still to read.
        if (n == ']') {
          ++p_;
          break;
        }
        if (n == -1) return fail_peek(kEofList);
        stack.push_back('[');
        // Returns to the top of the loop to read the first element as a value.
        continue;
      }
      case '{': {
        ++p_;
        const int n = peek();
        if (n == '}') {
          ++p_;
          break;
        }
        if (n == -1) return fail_peek(kEofObject);
        if (n != '"') return fail_peek("key must be a string");
        if (!skip_key()) return false;
        stack.push_back('{');
        continue;
      }
      default: {
        if (c != '-' && !is_digit(c)) return fail_peek("expected value");
        // Syntax only: a skipped number is never converted.
        NumberText ignored_number;
        if (!scan_number(ignored_number)) return false;
      }
    }
    // After a complete value: close containers or move to the next element or member.
    for (;;) {
      // Once `stack` is empty, the outermost value is complete.
      if (stack.empty()) return true;
      const char top = stack.back();
      int n = peek();
      if (n == ',') {
        ++p_;
        n = peek();
        if (top == '[') {
          if (n == ']') return fail_peek("trailing comma");
          if (n == -1) return fail_peek(kEofValue);
        } else {
          if (n == '}') return fail_peek("trailing comma");
          if (n == -1) return fail_peek(kEofValue);
          if (n != '"') return fail_peek("key must be a string");
          if (!skip_key()) return false;
        }
        // Leaves the closing loop so the outer loop reads the next element or member value.
        break;  // next value
      }
      // The bracket matches the innermost open one. Popping it finishes that container as a value,
      // so the loop checks the one around it next.
      if ((top == '[' && n == ']') || (top == '{' && n == '}')) {
        ++p_;
        stack.pop_back();
        continue;
      }
      if (n == -1) return fail_peek(top == '[' ? kEofList : kEofObject);
      return fail_peek(top == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
    }
  }
}

// Recurses through the container walks, so each nested level passes through `enter` and the
// 128-level limit.
bool Reader::read_tree(Value& out, bool sorted) {
  const int c = peek();
  switch (c) {
    case -1: return fail_peek(kEofValue);
    case 'n':
      out = Value();
      return read_literal("null");
    case 't':
      out = Value(true);
      return read_literal("true");
    case 'f':
      out = Value(false);
      return read_literal("false");
    case '"': {
      std::string_view s;
      if (!read_string(s)) return false;
      // Copies the text, because the view may point into `scratch_`.
      out = Value(std::string(s));
      return true;
    }
    case '[': {
      Value::Array arr;
      // `emplace_back` creates the slot that the recursive call fills. On failure the whole array
      // is dropped.
      if (!for_each_element([&] { return read_tree(arr.emplace_back(), sorted); })) return false;
      out = Value(std::move(arr));
      return true;
    }
    case '{': {
      Value::Object obj;
      const bool ok = for_each_member([&](std::string_view key) {
        std::string k(key);  // the key's view ends with the next string read
        Value v;
        if (!read_tree(v, sorted)) return false;
        obj.emplace_back(std::move(k), std::move(v));
        return true;
      });
      if (!ok) return false;
      // `parse_value` asks for sorting; `buffer` keeps members in input order.
      if (sorted) detail::sort_object_members(obj);
      out = Value(std::move(obj));
      return true;
    }
    default: {
      // A character that starts no value.
      if (c != '-' && !is_digit(c)) return fail_peek("expected value");
      Number n;
      if (!read_number(n)) return false;
      switch (n.kind) {
        case Number::Kind::UInt: out = Value::from_u64(n.u); break;
        case Number::Kind::Int: out = Value::from_i64(n.i); break;
        case Number::Kind::Double: out = Value(n.d); break;
      }
      return true;
    }
  }
}

bool Reader::parse_value(Value& out) { return read_tree(out, true); }
bool Reader::buffer(Value& out) { return read_tree(out, false); }

// Unlike `Reader`, this records only a message: no position and no pending-fault flag.
bool TreeReader::fail(std::string message) {
  error_ = JsonError::plain(std::move(message));
  return false;
}

bool TreeReader::invalid_type(const Value& v, std::string_view expected) {
  std::string msg = "invalid type: " + describe_unexpected(v) + ", expected ";
  msg += expected;
  return fail(std::move(msg));
}

}  // namespace mirvane::json
