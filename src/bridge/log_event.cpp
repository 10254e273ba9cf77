/*
 * Formats launcher log lines and progress reports as JSON payloads and broadcasts them to the web
 * views through the application handle. Payload keys are written one by one in ascending byte
 * order. Every broadcast goes through emit_ui_event, which swallows exceptions. Progress events
 * are built from install progress and from modpack progress, each with its own percentage rule.
 */
#include "src/bridge/log_event.h"

#include <algorithm>
#include <cmath>

#include "mirvane/json/writer.h"

namespace ostrel::bridge {

std::string launcher_log_line(LogLevel level, std::string_view text) {
  std::string line = "[Launcher:Zund]";
  // Info adds no tag, so an info line reads "[Launcher:Zund] text" and an error line reads
  // "[Launcher:Zund][ERROR] text".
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

std::string progress_event_json(const ProgressEvent& event) {
  mirvane::json::Writer w;
  w.begin_object();
  w.key("component");
  w.string(event.component);
  w.key("current");
  w.u64(event.current);
  w.key("message");
  w.string(event.message);
  w.key("percentage");
  // Infinite or NaN percentages are written as null, since JSON has no literal for them.
  if (std::isfinite(event.percentage)) {
    w.f64(static_cast<double>(event.percentage));
  } else {
    w.null();
  }
  w.key("total");
  w.u64(event.total);
  // The type key is written only when set, and it comes last to keep the ascending key order.
  if (event.type) {
    w.key("type");
    w.string(*event.type);
  }
  w.end_object();
  return w.take();
}

float install_percentage(std::uint64_t current, std::uint64_t total) {
  // A zero total gives 0 instead of dividing by zero; the division runs in double, so 3 of 4 gives
  // 75.0.
  if (total == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(current) / static_cast<double>(total) * 100.0);
}

float modpack_percentage(std::uint64_t current, std::uint64_t total) {
  return static_cast<float>(current) / static_cast<float>(total) * 100.0f;
}

ProgressEvent install_progress_event(const mirvane::install::MultipleDownloadProgress& progress) {
  ProgressEvent event;
  // With kind "libraries", current 3 and total 4, the message is "libraries (3/4)"; the clamp
  // keeps a current above total at 100.
  event.message = progress.kind + " (" + std::to_string(progress.current) + "/" + std::to_string(progress.total) + ")";
  event.percentage = std::clamp(install_percentage(progress.current, progress.total), 0.0f, 100.0f);
  event.current = progress.current;
  event.total = progress.total;
  event.component = "downloading_minecraft_general";
  event.type = "launcher";
  return event;
}

ProgressEvent modpack_progress_event(const mirvane::modpack::SyncProgress& progress) {
  using Stage = mirvane::modpack::SyncProgress::Stage;
  ProgressEvent event;
  event.percentage = modpack_percentage(progress.current, progress.total);
  event.current = progress.current;
  event.total = progress.total;
  event.component = "downloading";
  switch (progress.stage) {
    case Stage::Preparing:
      event.message = "Preparing modpack update...";
      break;
    case Stage::Files:
      event.message =
          "Processing files... (" + std::to_string(progress.current) + "/" + std::to_string(progress.total) + ")";
      break;
    // The done stage replaces the computed percentage with 100 and switches the component to
    // launch.
    case Stage::Done:
      event.message = "Download complete";
      event.percentage = 100.0f;
      event.component = "launch";
      break;
  }
  return event;
}

void emit_progress(AppHandle& app, const ProgressEvent& event) {
  emit_ui_event(app, "minecraft-progress", progress_event_json(event));
}

}  // namespace ostrel::bridge
