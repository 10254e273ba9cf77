// The application shell's entry: the Builder that adds services and the command handler, builds
// the application from its context and runs the event loop (the windows, the "app" scheme, the
// command bridge and the "plugin:" services live in windows.h, scheme.h, bridge.h and services/).
// Only this folder and the program entry include GTK or WebKit headers; this header includes none.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "src/bridge/invoke.h"

namespace ostrel::shell {

// A service the application adds to the shell (besides the core services every build has).
struct Plugin {
  std::string name;
};
Plugin dialog_plugin();  // "dialog": message, confirmation and file dialogs
Plugin opener_plugin();  // "opener": opens addresses with the system's default handler

// The application's command handler: takes a bare-named call over (true) or declines it (false).
using CommandHandler = std::function<bool(bridge::Invoke)>;

class Builder {
 public:
  Builder();  // the shell's defaults: the command handler refuses every command
  Builder& plugin(Plugin p);
  Builder& invoke_handler(CommandHandler handler);

  // Builds the application from the context, opens its windows and runs the event loop on the
  // calling (main) thread. Ends the process when the loop ends (status 0 when the last window
  // closed); never returns.
  [[noreturn]] void run(config::AppContext context);

 private:
  std::vector<std::string> plugins_;
  CommandHandler handler_;
};

// Makes sure descriptors 0, 1 and 2 are open (on /dev/null when the process got none), so that a
// later file or socket never lands on them, and keeps a closed pipe from killing the process.
void guard_standard_streams();

}  // namespace ostrel::shell
