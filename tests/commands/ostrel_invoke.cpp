// ostrel-invoke NAME [JSON-ARGS]: calls one launcher command headless, as the front end would,
// and prints every event it pushes and its answer as they arrive, one compact JSON line each.
// It ends once the answer has come and the command's tasks are done.
// OSTREL_INVOKE_TIMEOUT_SECONDS bounds the wait (default one hour).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "src/commands/command_table.h"
#include "tests/support/recording_app.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: ostrel-invoke NAME ['JSON-ARGS']\n");
    return 2;
  }
  // Like the program, the harness takes the services' addresses from the environment.
  ostrel::testing::CallOptions options;
  options.context = ostrel::bridge::LauncherContext::from_environment();
  options.timeout = std::chrono::hours(1);
  if (const char* t = std::getenv("OSTREL_INVOKE_TIMEOUT_SECONDS")) options.timeout = std::chrono::seconds(std::atol(t));
  options.on_receive = [](const ostrel::testing::Received& r) { ostrel::print_line(ostrel::testing::describe(r)); };
  auto result = ostrel::testing::call_command(argv[1], argc == 3 ? argv[2] : "{}", options);
  if (!result.answered) {
    std::fprintf(stderr, "ostrel-invoke: no answer from %s\n", argv[1]);
    return 1;
  }
  return 0;
}
