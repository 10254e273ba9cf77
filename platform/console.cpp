/*
 * Puts each line and its line end in one buffer so it goes out in one fwrite, flushed at once.
 */
#include "platform/console.h"

#include <cstdio>
#include <string>

namespace ostrel {

namespace {

void write_line(std::FILE* stream, std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  // Clears the stream's error and end flags so a failed write leaves nothing behind for the next
  // line.
  std::clearerr(stream);
}

}  // namespace

void print_line(std::string_view line) { write_line(stdout, line); }
void print_error_line(std::string_view line) { write_line(stderr, line); }

}  // namespace ostrel
