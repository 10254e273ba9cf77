// What a modpack update reports while it runs: how far it is and its log lines, handed to the
// caller, which turns them into the front end's events.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "mirvane/core/log_level.h"

namespace mirvane::modpack {

// How far an update is: before the clean-up, after finished entries, or done.
struct SyncProgress {
  enum class Stage { Preparing, Files, Done };
  Stage stage = Stage::Preparing;
  std::uint64_t current = 0;  // managed entries finished
  std::uint64_t total = 0;    // managed entries
};

// The receivers of an update's reports; either may be empty. They are called from the thread
// that runs the update, one at a time.
struct SyncEvents {
  std::function<void(const SyncProgress&)> progress;
  // The line's text without its tag, e.g. "Removing untracked file: mods\old.jar".
  std::function<void(LogLevel, std::string_view)> log;

  void emit(const SyncProgress& p) const {
    if (progress) progress(p);
  }
  void line(LogLevel level, std::string_view text) const {
    if (log) log(level, text);
  }
};

}  // namespace mirvane::modpack
