#include "src/bridge/log_event.h"

#include "mirvane/json/writer.h"

namespace ostrel::bridge {

std::string launcher_log_line(LogLevel level, std::string_view text) {
  std::string line = "[Launcher:Zund]";
  switch (level) {
    case LogLevel::Info:
      break;
    case LogLevel::Error:
      line += "[ERROR]";
      break;
    case LogLevel::Warn:
      line += "[WARN]";
      break;
    case LogLevel::Hint:
      line += "[HINT]";
      break;
  }
  line += ' ';
  line += text;
  return line;
}

std::string log_event_json(std::string_view message, std::string_view type) {
  // Keys in ascending byte order, as in any general JSON object of ours: "message" first.
  mirvane::json::Writer w;
  w.begin_object();
  w.key("message");
  w.string(message);
  w.key("type");
  w.string(type);
  w.end_object();
  return w.take();
}

std::string log_event_json(const LogEvent& event) { return log_event_json(event.message, event.type); }

void emit_ui_event(AppHandle& app, std::string_view event, std::string payload_json) {
  try {
    app.emit(event, std::move(payload_json));
  } catch (...) {
    // A broadcast that fails is neither retried nor reported.
  }
}

void emit_launcher_log(AppHandle& app, LogLevel level, std::string_view text) {
  emit_ui_event(app, "logs", log_event_json(launcher_log_line(level, text), "launcher"));
}

}  // namespace ostrel::bridge
