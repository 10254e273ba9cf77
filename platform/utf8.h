// UTF-8 checks for text that comes from the system (file contents, paths, which are bytes here).
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD (one per maximal bad subpart).
std::string utf8_lossy(std::string_view bytes);

// Decodes the character that starts at byte `pos` of `bytes` and moves `pos` past it (`pos` must be
// before the end). An ill-formed sequence reads as U+FFFD and `pos` moves past its maximal subpart,
// the same bytes utf8_lossy replaces with one U+FFFD.
char32_t next_code_point(std::string_view bytes, size_t& pos);

// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF, not a surrogate) to `out`.
void append_utf8(std::string& out, char32_t cp);

}  // namespace ostrel
