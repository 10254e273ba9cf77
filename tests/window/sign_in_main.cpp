// The launcher for the sign-in window tests: the real program (its commands and its shell) with
// the stand-in page; OSTREL_TEST_SIGN_IN_LIMIT_MS, when set, is the sign-in window's time limit.
#include <chrono>
#include <cstdlib>

#include "app/run.h"
#include "src/commands/commands.h"

int main() {
  if (const char* ms = std::getenv("OSTREL_TEST_SIGN_IN_LIMIT_MS")) {
    auto timing = ostrel::commands::sign_in_window_timing();
    timing.limit = std::chrono::milliseconds(std::atol(ms));
    ostrel::commands::set_sign_in_window_timing(timing);
  }
  ostrel::run();
}
