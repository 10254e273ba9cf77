/*
 * Looks a kind up by exact name and runs its stored reader on the input, or lists the registered
 * names in the registry's iteration order.
 */
#include "tests/tools/record_registry.h"

namespace ostrel::testing {

std::optional<std::string> RecordRegistry::run(std::string_view name,
                                               std::string_view input) const {
  auto it = entries_.find(name);
  // An unknown name yields nullopt, which ostrel-record turns into exit status 2.
  if (it == entries_.end()) return std::nullopt;
  return it->second(input);
}

std::vector<std::string> RecordRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, run] : entries_) out.push_back(name);
  return out;
}

}  // namespace ostrel::testing
