// Lines for the program's standard output and standard error: the start-up lines, the install
// progress lines and the game's output.
#pragma once

#include <string_view>

namespace ostrel {

// Writes `line` and a line end to standard output (standard error) in one write, flushed at once,
// so lines printed from several threads never mix. A missing or broken stream is ignored.
void print_line(std::string_view line);
void print_error_line(std::string_view line);

}  // namespace ostrel
