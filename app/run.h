#pragma once

#include "src/bridge/launcher_context.h"

namespace ostrel {

// The whole life of the launcher process: start-up lines, the shell with its services and the
// command handler (every command runs with `context`: by default the environment's addresses),
// the application context, then the event loop. Never returns.
[[noreturn]] void run(bridge::LauncherContext context = bridge::LauncherContext::from_environment());

}  // namespace ostrel
