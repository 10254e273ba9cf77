// The install options launch_ostrel installs the game with (the loader's processors).
#pragma once

#include "mirvane/install/install_game.h"

namespace ostrel::game {

// The install's options for a launch: the loader's processors (step 15) and the download
// engine's defaults.
mirvane::install::InstallOptions launch_install_options();

}  // namespace ostrel::game
