// RecordRegistry: record kinds by name, for the tests and tools that read and write a record chosen
// at run time.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/json/json.h"

namespace ostrel::testing {

class RecordRegistry {
 public:
  // Reads the input as JSON bytes: the record's compact written form, or the error's display text.
  using Run = std::string (*)(std::string_view input);

  // Registers T read from its JSON text (positions in errors).
  template <class T>
  void add(std::string name) {
    entries_[std::move(name)] = &run_parsed<T>;
  }
  // Registers T read from an already parsed value (as command arguments are): the input is
  // parsed into a value tree first, then T is read from it (no positions in T's errors).
  template <class T>
  void add_from_value(std::string name) {
    entries_[std::move(name)] = &run_from_value<T>;
  }

  // The output for one input, or nullopt when no record kind has that name.
  std::optional<std::string> run(std::string_view name, std::string_view input) const;
  std::vector<std::string> names() const;

 private:
  template <class T>
  static std::string run_parsed(std::string_view input) {
    auto r = mirvane::json::parse_json<T>(input);
    return r ? mirvane::json::write_json(*r) : r.error().display();
  }
  template <class T>
  static std::string run_from_value(std::string_view input) {
    auto v = mirvane::json::parse_value_bytes(input);
    if (!v) return v.error().display();
    auto r = mirvane::json::from_value<T>(*v);
    return r ? mirvane::json::write_json(*r) : r.error().display();
  }

  std::map<std::string, Run, std::less<>> entries_;
};

}  // namespace ostrel::testing
