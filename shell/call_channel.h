// The command bridge of the main window: the page's messages (one JSON text each, relayed from
// the page to the channel kBridgeChannel of the script world kBridgeWorld, see page_scripts.h and
// bridge_message.h) admitted by the permission set and run as the application's commands or the
// shell's services, each answered once, from any thread, through the main queue.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/state.h"

namespace ostrel::shell {

// Gives `view` the bridge: registers the message channel on `content` (the view's content
// manager) and handles its messages.
void connect_bridge(View& view, WebKitUserContentManager* content);

}  // namespace ostrel::shell
