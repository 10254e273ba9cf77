/*
 * Starts the launcher by registering the dialog and opener plugins and a command handler that
 * takes the launcher context. It then builds the application context on a thread with an 8 MiB
 * stack and hands that context to the builder's event loop. If that thread cannot start or the
 * build fails, the process ends through die with exit code 101.
 */
#include "app/run.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "config/app_config.h"
#include "platform/console.h"
#include "shell/app_shell.h"
#include "src/commands/command_table.h"

namespace ostrel {

namespace {

constexpr size_t kContextStack = 8 * 1024 * 1024;  // 8 MiB

struct ContextJob {
  // Left empty when the build failed; the main thread reads it only after pthread_join.
  std::optional<config::AppContext> context;
};

void* build_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    // Test hook: OSTREL_TEST_FAIL_CONTEXT=1 makes the build fail, to check the failure path.
    const char* fail = std::getenv("OSTREL_TEST_FAIL_CONTEXT");
    if (fail && std::string_view(fail) == "1") throw std::runtime_error("context build failed");
    job->context.emplace(config::build_app_context());
  } catch (...) {
    // Every exception stops here, since one escaping a thread's start routine would terminate the
    // process; failure becomes an empty context instead.
    job->context.reset();
  }
  return nullptr;
}

[[noreturn]] void die(const char* line) {
  print_error_line(line);
  std::fflush(nullptr);
  // _exit skips atexit handlers and static destructors, so the fflush above is the only thing that
  // pushes buffered output out.
  _exit(101);
}

}  // namespace

void run(bridge::LauncherContext context) {
  shell::guard_standard_streams();
  print_line("DEBUG: Starting GTK/WebKit application run function");
  shell::Builder builder;
  print_line("DEBUG: Builder created.");
  builder.plugin(shell::dialog_plugin());
  print_line("DEBUG: Dialog plugin initialized.");
  builder.plugin(shell::opener_plugin());
  print_line("DEBUG: Opener plugin initialized.");
  builder.invoke_handler(commands::command_handler(std::move(context)));
  print_line("DEBUG: Invoke handler set.");

  // The application context is built on a thread of its own with an 8 MiB stack; the main
  // thread waits for it.
  ContextJob job;
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStack) != 0 ||
      pthread_create(&thread, &attr, build_context_thread, &job) != 0) {
    die("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attr);
  pthread_setname_np(thread, "gen-app-context");
  pthread_join(thread, nullptr);
  if (!job.context) die("error: the generated application context failed during creation");

  builder.run(std::move(*job.context));
}

}  // namespace ostrel
