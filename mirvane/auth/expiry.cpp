/*
 * Truncates the clock to whole seconds since the epoch and compares exp strictly against that.
 */
#include "mirvane/auth/expiry.h"

namespace mirvane::auth {

WallClock system_wall_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

bool token_still_valid(std::uint64_t exp, const WallClock& clock) {
  const auto since_epoch = clock().time_since_epoch();
  if (since_epoch < decltype(since_epoch)::zero()) return false;
  // At 100.9 s, seconds is 100: exp 101 is valid, exp 100 is not.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return exp > static_cast<std::uint64_t>(seconds);
}

}  // namespace mirvane::auth
