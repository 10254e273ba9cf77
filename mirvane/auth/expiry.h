// Whether a game token is still valid, judged by its expiry claim alone against the wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace mirvane::auth {

// The wall clock, injectable for tests.
using WallClock = std::function<std::chrono::system_clock::time_point()>;
WallClock system_wall_clock();

// True when `exp` (seconds since the Unix epoch) is after the current whole second: a token whose
// exp equals the current second is expired. A clock standing before the epoch answers false (the
// front end then refreshes the token, which is the safe side).
bool token_still_valid(std::uint64_t exp, const WallClock& clock = system_wall_clock());

}  // namespace mirvane::auth
