/*
 * Prints a Secret only as its redacted marker and moves it in and out of JSON as a plain string,
 * so a Secret member reads and writes like any text member.
 */
#include "mirvane/auth/secret.h"

#include <ostream>

namespace mirvane::auth {

std::ostream& operator<<(std::ostream& out, const Secret& secret) { return out << Secret::kRedacted; }

// Reads into a local string first, so `out` is left untouched when the JSON value is not a string.
bool json_read(json::Reader& r, Secret& out) {
  std::string text;
  if (!json::json_read(r, text)) return false;
  out = Secret(std::move(text));
  return true;
}

bool json_read(json::TreeReader& r, const json::Value& v, Secret& out) {
  std::string text;
  if (!json::json_read(r, v, text)) return false;
  out = Secret(std::move(text));
  return true;
}

void json_write(json::Writer& w, const Secret& v) { w.string(v.reveal()); }

}  // namespace mirvane::auth
