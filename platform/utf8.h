// UTF-8 checks for text that comes from the system (file contents, paths, which are bytes here).
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD (one per maximal bad subpart).
std::string utf8_lossy(std::string_view bytes);

// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF, not a surrogate) to `out`.
void append_utf8(std::string& out, char32_t cp);

}  // namespace ostrel
