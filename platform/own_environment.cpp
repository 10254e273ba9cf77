/*
 * Sets variables only where the environment lacks them. Records their names in a process-wide,
 * mutex-guarded list so that process spawning can filter them out later.
 */
#include "platform/own_environment.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace ostrel {

namespace {

struct OwnNames {
  std::mutex mu;
  std::vector<std::string> names;
};

OwnNames& own_names() {
  static OwnNames n;
  return n;
}

}  // namespace

void set_own_environment(const char* name, const char* value) {
  // A variable that is already set, even to an empty text, is neither overwritten nor recorded.
  if (std::getenv(name)) return;
  if (::setenv(name, value, 1) != 0) return;
  OwnNames& own = own_names();
  std::lock_guard lock(own.mu);
  if (std::find(own.names.begin(), own.names.end(), name) == own.names.end()) own.names.emplace_back(name);
}

std::vector<std::string> own_environment_names() {
  OwnNames& own = own_names();
  std::lock_guard lock(own.mu);
  return own.names;
}

}  // namespace ostrel
