// The body of launch_ostrel: the settings argument, then the launch sequence (src/game), answered
// with null once the game runs or rejected with "Failed to launch modpack: {error}".
#include "src/bridge/arguments.h"
#include "src/commands/commands.h"
#include "src/bridge/front_end_records.h"
#include "src/game/launch_sequence.h"

namespace ostrel::commands {

CommandAnswer launch_ostrel(const CommandCall& call) {
  auto settings = bridge::read_arg<bridge::UserSettings>(call, "settings");
  if (!settings) return bridge::reject_text(settings.error());
  auto launched = game::launch_minecraft(call.app, *settings, game::standard_launch_options(call.context->endpoints));
  if (!launched) return bridge::reject_text("Failed to launch modpack: " + launched.error());
  return std::string("null");
}

}  // namespace ostrel::commands
