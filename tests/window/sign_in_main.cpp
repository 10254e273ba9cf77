// The launcher for the sign-in window tests: the real program (its commands and its shell) with
// the stand-in page; OSTREL_TEST_SIGN_IN_LIMIT_MS, when set, is the sign-in window's time limit.
#include <chrono>
#include <cstdlib>

#include "app/run.h"

int main() {
  auto context = ostrel::bridge::LauncherContext::from_environment();
  if (const char* ms = std::getenv("OSTREL_TEST_SIGN_IN_LIMIT_MS"))
    context.sign_in_window.limit = std::chrono::milliseconds(std::atol(ms));
  ostrel::run(std::move(context));
}
