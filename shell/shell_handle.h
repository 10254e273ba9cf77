// The shell's AppHandle, what the application's command bodies see of the shell: events pushed to
// the pages, and the windows on outside pages (external_window.h) that a body opens, watches and
// closes from its worker thread. Every request is carried out on the main loop through the main
// queue; the answering ones block the worker until the main loop has answered.
#pragma once

#include <memory>

#include "shell/state.h"
#include "src/bridge/app_handle.h"

namespace ostrel::shell {

std::shared_ptr<bridge::AppHandle> make_app_handle(Shell& shell);

}  // namespace ostrel::shell
