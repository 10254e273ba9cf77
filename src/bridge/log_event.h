// The backend's events for the front end: the "logs" event with its tags, and the
// "minecraft-progress" event of the game install and of the modpack update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/core/log_level.h"
#include "mirvane/install/emitter.h"
#include "mirvane/modpack/progress.h"
#include "src/bridge/app_handle.h"

namespace ostrel::bridge {

using LogLevel = mirvane::LogLevel;

// The line with its tag: "[Launcher:Zund] text", "[Launcher:Zund][ERROR] text", ...
std::string launcher_log_line(LogLevel level, std::string_view text);

// The payload of the "logs" event.
struct LogEvent {
  std::string message;  // the line, complete with its tag
  std::string type;     // "launcher" for the backend's lines, "minecraft" for the game's output
};

// The "logs" payload: {"message":…,"type":…}, always in that order.
std::string log_event_json(const LogEvent& event);
std::string log_event_json(std::string_view message, std::string_view type);

// Broadcasts an event to the front end; a failed broadcast is ignored (not retried, not reported).
void emit_ui_event(AppHandle& app, std::string_view event, std::string payload_json);

// Sends a backend line (type "launcher") as a "logs" event; a failed broadcast is ignored.
void emit_launcher_log(AppHandle& app, LogLevel level, std::string_view text);

// The payload of "minecraft-progress".
struct ProgressEvent {
  std::string message;
  float percentage = 0;  // written widened to 64 bits (33.33333206176758, 100.0); not a number: null
  std::uint64_t current = 0;
  std::uint64_t total = 0;
  std::string component;
  std::optional<std::string> type;  // the game install's events carry "launcher"; the modpack's none
};

// {"component":…,"current":…,"message":…,"percentage":…,"total":…[,"type":…]}: compact, keys in
// that order.
std::string progress_event_json(const ProgressEvent& event);

// current ÷ total × 100 worked out in 64-bit and narrowed to a 32-bit float, not rounded and not
// limited; 0 when total is 0. The game install's percentage.
float install_percentage(std::uint64_t current, std::uint64_t total);
// current ÷ total × 100 worked out in 32-bit; not a number for 0 of 0. The modpack update's
// percentage.
float modpack_percentage(std::uint64_t current, std::uint64_t total);

// One finished file of the game install:
// {"component":"downloading_minecraft_general","current":N,"message":"{kind} ({current}/{total})",
//  "percentage":P,"total":N,"type":"launcher"}, P the install percentage limited to 0..100.
ProgressEvent install_progress_event(const mirvane::install::MultipleDownloadProgress& progress);

// A report of the modpack update, with the modpack percentage of current of total:
//   Preparing  "Preparing modpack update...", "downloading"
//   Files      "Processing files... ({current}/{total})", "downloading"
//   Done       "Download complete", "launch", percentage 100
ProgressEvent modpack_progress_event(const mirvane::modpack::SyncProgress& progress);

// Sends "minecraft-progress"; a failed broadcast is ignored.
void emit_progress(AppHandle& app, const ProgressEvent& event);

}  // namespace ostrel::bridge
