// The backend's log lines for the front end: the "logs" event and its tags.
#pragma once

#include <string>
#include <string_view>

#include "src/bridge/app_handle.h"

namespace ostrel::bridge {

enum class LogLevel { Info, Error, Warn, Hint };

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

}  // namespace ostrel::bridge
