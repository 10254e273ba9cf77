// The levels of the library's log lines; whoever shows a line gives it the tag of its level.
#pragma once

namespace mirvane {

enum class LogLevel { Info, Error, Warn, Hint };

}  // namespace mirvane
