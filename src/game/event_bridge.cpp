/*
 * Connects the installer's event emitter to the front end and to standard output.
 * Download-progress payloads are decoded, sent as "minecraft-progress" and printed as a
 * "Progress:" line. Console payloads are printed with a "Minecraft: " prefix and sent as "logs"
 * events of type "minecraft". Console lines first wait on an OutputGate until open() is called, so
 * game output is held back until then, while progress events pass at once. Payloads that fail to
 * decode are dropped without notice.
 */
#include "src/game/event_bridge.h"

#include <algorithm>
#include <cstdio>

#include "mirvane/json/writer.h"
#include "src/bridge/log_event.h"
#include "src/game/float_text.h"

namespace ostrel::game {

namespace install = mirvane::install;

void print_to_stdout(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text.push_back('\n');
  // Failures (no stream, a closed pipe) are ignored: the game's output must not depend on them.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  std::clearerr(stdout);
}

// Divides in double before narrowing to float, with no limit applied. current above total gives
// more than 100: the JSON event clamps it, but the printed line keeps the raw value.
float progress_percentage(std::uint64_t current, std::uint64_t total) {
  if (total == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(current) / static_cast<double>(total) * 100.0);
}

std::string progress_event_json(const install::MultipleDownloadProgress& p) {
  const float limited = std::clamp(progress_percentage(p.current, p.total), 0.0f, 100.0f);
  mirvane::json::Writer w;
  w.begin_object();
  w.key("component");
  w.string("downloading_minecraft_general");
  w.key("current");
  w.u64(p.current);
  w.key("message");
  w.string(p.kind + " (" + std::to_string(p.current) + "/" + std::to_string(p.total) + ")");
  w.key("percentage");
  w.f64(static_cast<double>(limited));
  w.key("total");
  w.u64(p.total);
  w.key("type");
  w.string("launcher");
  w.end_object();
  return w.take();
}

std::string progress_line(const install::MultipleDownloadProgress& p) {
  return "Progress: " + std::to_string(p.current) + "/" + std::to_string(p.total) + " - " + p.kind + " (" +
         plain_f32(progress_percentage(p.current, p.total)) + "%)";
}

void OutputGate::open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  // Notifies after unlocking. wait_open rechecks open_, so a later waiter passes at once, and a
  // second open() changes nothing.
  opened_.notify_all();
}

void OutputGate::wait_open() {
  std::unique_lock lock(mutex_);
  opened_.wait(lock, [&] { return open_; });
}

void on_download_progress(bridge::AppHandle& app, const LinePrinter& print, std::string_view payload) {
  auto progress = install::decode_multiple_download_progress(payload);
  if (!progress) return;
  bridge::emit_ui_event(app, "minecraft-progress", progress_event_json(*progress));
  print(progress_line(*progress));
}

void on_console_line(bridge::AppHandle& app, const LinePrinter& print, std::string_view payload) {
  auto line = install::decode_console_payload(payload);
  if (!line) return;
  print("Minecraft: " + *line);
  bridge::emit_ui_event(app, "logs", bridge::log_event_json(*line, "minecraft"));
}

GameEvents create_game_event_emitter(std::shared_ptr<bridge::AppHandle> app, LinePrinter print) {
  GameEvents events{install::GameEventEmitter::create(), std::make_shared<OutputGate>()};
  events.emitter->listen(install::EmitterEvent::MultipleDownloadProgress,
                         [app, print](std::string_view payload) { on_download_progress(*app, print, payload); });
  events.emitter->listen(install::EmitterEvent::Console,
                         [app = std::move(app), print = std::move(print), gate = events.gate](std::string_view payload) {
                           // Each console callback blocks the thread that emitted it until the
                           // gate opens.
                           gate->wait_open();
                           on_console_line(*app, print, payload);
                         });
  return events;
}

}  // namespace ostrel::game
