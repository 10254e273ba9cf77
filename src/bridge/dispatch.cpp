/*
 * Runs a command body either inline or as a spawned task, and turns its Result into exactly one
 * resolve or reject on the call's resolver.
 */
#include "src/bridge/dispatch.h"

#include <exception>

#include "src/bridge/runtime.h"

namespace ostrel::bridge {

namespace {

// Answers the front end's call with a body's answer (once; later answers are ignored).
void resolve_invoke(Resolver& resolver, CommandAnswer answer) {
  if (answer) {
    resolver.resolve(std::move(*answer));
  } else {
    resolver.reject(std::move(answer.error()));
  }
}

}  // namespace

void run_command(const CommandEntry& entry, Invoke invoke, std::shared_ptr<const LauncherContext> context) {
  CommandCall call{std::move(invoke.name), std::move(invoke.payload), std::move(invoke.app), std::move(context)};
  if (entry.runs_inline) {
    resolve_invoke(invoke.resolver, entry.body(call));
    return;
  }
  // The task takes the call and the resolver by move because the handler returns before the body
  // finishes; only the body pointer is copied.
  spawn([body = entry.body, call = std::move(call), resolver = std::move(invoke.resolver)]() mutable {
    try {
      resolve_invoke(resolver, body(call));
    } catch (const std::exception& e) {
      // Exceptions become JSON string rejections, so the front end's call never stays unanswered.
      resolver.reject(json_string(std::string("internal error: ") + e.what()));
    } catch (...) {
      resolver.reject(json_string("internal error"));
    }
  });
}

}  // namespace ostrel::bridge
