/*
 * Turns the installer's emitter payloads into front-end events and standard-output lines.
 * create_game_event_emitter registers two listeners that decode a payload, emit the bridge event
 * and print a line. The console listener first blocks on a shared OutputGate until the launch
 * opens it, while download progress passes straight through.
 */
#include "src/game/game_events.h"

#include "src/bridge/log_event.h"
#include "src/game/float_text.h"

namespace ostrel::game {

namespace install = mirvane::install;

std::string progress_line(const install::MultipleDownloadProgress& p) {
  return "Progress: " + std::to_string(p.current) + "/" + std::to_string(p.total) + " - " + p.kind + " (" +
         plain_f32(bridge::install_percentage(p.current, p.total)) + "%)";
}

void OutputGate::open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  opened_.notify_all();
}

void OutputGate::wait_open() {
  std::unique_lock lock(mutex_);
  // The predicate makes a wait that starts after open return at once, and it ignores spurious
  // wake-ups.
  opened_.wait(lock, [&] { return open_; });
}

void on_download_progress(bridge::AppHandle& app, const LinePrinter& print, std::string_view payload) {
  auto progress = install::decode_multiple_download_progress(payload);
  if (!progress) return;
  bridge::emit_progress(app, bridge::install_progress_event(*progress));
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
                           gate->wait_open();
                           on_console_line(*app, print, payload);
                         });
  return events;
}

}  // namespace ostrel::game
