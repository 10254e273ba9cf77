// The launcher's command handler: the front end's commands by name, each with its body.
#pragma once

#include <functional>
#include <memory>

#include "src/bridge/invoke.h"
#include "src/bridge/launcher_context.h"

namespace ostrel::commands {

// Runs the command `invoke` names with `context`. Returns true when it took the call over (the
// call is then answered through its resolver, now or later); false when the name matches no
// command, in which case the invoke is dropped unanswered and the shell refuses it with
// "Command {} not found".
bool dispatch_command(bridge::Invoke invoke, std::shared_ptr<const bridge::LauncherContext> context);

// The application's command handler: dispatch_command with `context` for every call.
std::function<bool(bridge::Invoke)> command_handler(bridge::LauncherContext context);

}  // namespace ostrel::commands
