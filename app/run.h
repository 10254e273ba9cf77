#pragma once

namespace ostrel {

// The whole life of the launcher process: start-up lines, the shell with its services and the
// command handler, the application context, then the event loop. Never returns.
[[noreturn]] void run();

}  // namespace ostrel
