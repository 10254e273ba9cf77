// Windows on an outside web page (the Microsoft sign-in window, see bridge::ExternalWindow): a
// window of the application with a web view of its own that has no command bridge, no page
// scripts of ours and no app:// scheme, in an ephemeral web context (nothing kept on disk, nothing
// shared with the main window), which navigates only over http and https and opens no further
// windows.
#pragma once

#include <string>

#include "platform/result.h"
#include "shell/state.h"
#include "src/bridge/app_handle.h"

namespace ostrel::shell {

// Opens the window and starts loading its address; the window closing removes its View. Fails,
// opening nothing, with:
//   "a window with label `{label}` already exists"
//   "the window's address is not an http or https address"
Result<View*, std::string> open_external_window(Shell& shell, const bridge::ExternalWindow& request);

}  // namespace ostrel::shell
