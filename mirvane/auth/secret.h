// Secret: a text that must never be shown: an authorization code, an access or refresh token, a
// sign-in address with its query. Its printed forms (display(), operator<<, and so test failure
// output) are "[redacted]"; the value itself is reached only through reveal(), at the one place
// that sends it (a request body, a header, a command's result, a window's address).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "mirvane/json/json.h"

namespace mirvane::auth {

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string value) : value_(std::move(value)) {}

  // The value, for sending it where it belongs; never for a log line, an event or an error text.
  const std::string& reveal() const& { return value_; }
  std::string reveal() && { return std::move(value_); }
  bool empty() const { return value_.empty(); }

  // "[redacted]", whatever the value.
  static constexpr std::string_view kRedacted = "[redacted]";
  std::string display() const { return std::string(kRedacted); }

  friend bool operator==(const Secret&, const Secret&) = default;

 private:
  std::string value_;
};

// Prints "[redacted]".
std::ostream& operator<<(std::ostream& out, const Secret& secret);

// As a member of a JSON record: read from a JSON string and written as one. Writing is a
// transport (a request body, a command result), not a display.
bool json_read(json::Reader& r, Secret& out);
bool json_read(json::TreeReader& r, const json::Value& v, Secret& out);
void json_write(json::Writer& w, const Secret& v);

}  // namespace mirvane::auth
