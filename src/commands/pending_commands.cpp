// Bodies of commands whose subsystems are not part of this build yet. Each reads its arguments
// exactly as the finished body will, so argument errors already answer as they will then, and
// then rejects the call with a text saying the command is not available.
#include "src/bridge/arguments.h"
#include "src/commands/commands.h"
#include "src/commands/front_end_records.h"

namespace ostrel::commands {

using bridge::read_arg;
using bridge::read_args;
using bridge::reject_text;

std::string not_available_text(std::string_view command) {
  return "command " + std::string(command) + " is not available yet in this build";
}

}  // namespace ostrel::commands
