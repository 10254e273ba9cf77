// Running a command body for a call from the front end: on the calling thread or as a task of the
// runtime, answering the call exactly once with the body's answer. Which name runs which body is
// the launcher's command table (src/commands/command_table.h).
#pragma once

#include <memory>

#include "src/bridge/command.h"
#include "src/bridge/invoke.h"

namespace ostrel::bridge {

using CommandBody = CommandAnswer (*)(const CommandCall&);

struct CommandEntry {
  CommandBody body = nullptr;
  // Answered on the calling thread before the handler returns (a quick body that never blocks).
  bool runs_inline = false;
};

// Starts `entry`'s body for `invoke`, with `context`, and answers the call through its resolver with the body's
// answer. A body that is not inline runs as one task on the runtime: the handler does not wait
// for it and nothing cancels it, and the call is answered whatever happens in the body (an
// exception rejects it with "internal error: {what}").
void run_command(const CommandEntry& entry, Invoke invoke, std::shared_ptr<const LauncherContext> context);

}  // namespace ostrel::bridge
