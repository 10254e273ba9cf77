// How the launcher writes a 32-bit float in a log line or on standard output: the shortest
// decimal digits that read back as the same float, as a plain decimal without an exponent and
// without a fractional part when the value is whole (4, 4.5, 33.333332, 100000, 0.0000001).
#pragma once

#include <string>

namespace ostrel::game {

// Non-finite values give "inf", "-inf" and "NaN"; negative zero gives "-0".
std::string plain_f32(float value);

}  // namespace ostrel::game
