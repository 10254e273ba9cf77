#include "src/game/launch_loader.h"

#include "mirvane/loader/processors.h"

namespace ostrel::game {

mirvane::install::InstallOptions launch_install_options() {
  mirvane::install::InstallOptions options;
  options.processors = &mirvane::loader::run_processors_step;
  return options;
}

}  // namespace ostrel::game
