// Test helper: what reading an input gives, as one comparable text.
#pragma once

#include <string>
#include <string_view>

#include "mirvane/json/json.h"

namespace jtest {

// The compact written form of the value read, or the error's display text.
template <class T>
std::string outcome(std::string_view input, mirvane::json::Input mode = mirvane::json::Input::Bytes) {
  auto r = mirvane::json::parse_json<T>(input, mode);
  return r ? mirvane::json::write_json(*r) : r.error().display();
}

// The same, reading T from the input parsed into a value tree first.
template <class T>
std::string tree_outcome(std::string_view input) {
  auto v = mirvane::json::parse_value_bytes(input);
  if (!v) return "parse: " + v.error().display();
  auto r = mirvane::json::from_value<T>(*v);
  return r ? mirvane::json::write_json(*r) : r.error().display();
}

}  // namespace jtest
