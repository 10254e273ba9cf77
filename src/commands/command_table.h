// The launcher's command handler: the front end's commands by name, each with its body.
#pragma once

#include "src/bridge/invoke.h"

namespace ostrel::commands {

// The application's command handler. Returns true when it took the call over (the call is then
// answered through its resolver, now or later); false when the name matches no command, in which
// case the invoke is dropped unanswered and the shell refuses it with "Command {} not found".
bool dispatch_command(bridge::Invoke invoke);

// Takes the outside services' addresses from the environment (the OSTREL_*_URL variables); the
// program's start-up calls it once, before the first command.
void configure_from_environment();

}  // namespace ostrel::commands
