#include "platform/io_error.h"

#include <cerrno>
#include <cstring>

namespace ostrel {

std::string IoError::display() const {
  if (code == 0) return message;
  return message + " (os error " + std::to_string(code) + ")";
}

IoError io_error_from_code(int code) {
  char buf[256];
  // GNU strerror_r may return a static string instead of filling buf.
  const char* text = strerror_r(code, buf, sizeof buf);
  return IoError{code, text ? std::string(text) : std::string("Unknown error")};
}

IoError last_io_error() { return io_error_from_code(errno); }

}  // namespace ostrel
