/*
 * Keeps the endpoints in force behind one mutex. The first read before any set fills in
 * Endpoints::defaults(), and each read returns a copy.
 */
#include "src/commands/service_endpoints.h"

#include <mutex>
#include <optional>

namespace ostrel::commands {

namespace {

std::mutex endpoints_mutex;
std::optional<mirvane::Endpoints> endpoints_in_force;

}  // namespace

mirvane::Endpoints service_endpoints() {
  std::lock_guard lock(endpoints_mutex);
  if (!endpoints_in_force) endpoints_in_force = mirvane::Endpoints::defaults();
  return *endpoints_in_force;
}

void set_service_endpoints(mirvane::Endpoints endpoints) {
  std::lock_guard lock(endpoints_mutex);
  endpoints_in_force = std::move(endpoints);
}

}  // namespace ostrel::commands
