// What a modpack update reports while it runs: its progress payloads and its log lines, handed
// to the caller, which turns them into the front end's events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mirvane::modpack {

// The progress payload of an update ("minecraft-progress"): exactly these five members.
struct SyncProgress {
  std::string message;
  std::optional<double> percentage;  // none when the share is not a number (0 of 0)
  std::uint64_t current = 0;
  std::uint64_t total = 0;
  std::string component;  // "downloading" while the update runs, "launch" in the last payload
};

// {"component":…,"current":…,"message":…,"percentage":…,"total":…}: compact, keys sorted,
// percentage as a 64-bit number (null when none).
std::string progress_event_json(const SyncProgress& progress);

// current ÷ total × 100 worked out in 32-bit floating point, carried unrounded into a 64-bit
// number; none for 0 of 0.
std::optional<double> progress_percentage(std::uint64_t current, std::uint64_t total);

enum class LogLevel { Info, Warn, Error };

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
