// The operating system's error for a file or system call, as the player sees it.
#pragma once

#include <string>

namespace ostrel {

struct IoError {
  int code = 0;         // errno value (0 when the error has no system code)
  std::string message;  // the system's text for the code, or our own text when code is 0

  // "No such file or directory (os error 2)"; an error without a code shows its message alone.
  std::string display() const;
};

// The error for `code` (an errno value) with the system's own message.
IoError io_error_from_code(int code);
// The error for the current errno.
IoError last_io_error();

}  // namespace ostrel
