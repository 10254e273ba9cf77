// What every command body is handed besides its arguments: the outside services' addresses and
// the sign-in window's timing. The program's start-up makes one and each call carries it.
#pragma once

#include "mirvane/auth/window_watch.h"
#include "mirvane/core/endpoints.h"

namespace ostrel::bridge {

struct LauncherContext {
  mirvane::Endpoints endpoints;
  mirvane::auth::WatchTiming sign_in_window;  // 100 ms between polls, 300 s limit

  // The published hosts.
  static LauncherContext defaults() { return {mirvane::Endpoints::defaults(), {}}; }
  // The published hosts, each replaced by its OSTREL_*_URL variable when set.
  static LauncherContext from_environment() { return {mirvane::Endpoints::from_environment(), {}}; }
};

}  // namespace ostrel::bridge
