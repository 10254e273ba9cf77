// The bridge from the installer's GameEventEmitter to the front end: each finished download
// ("MultipleDownloadProgress") becomes a "minecraft-progress" event and a "Progress: " line on
// standard output; each line of the game's output ("Console") becomes a "logs" event of type
// "minecraft" and a "Minecraft: " line. Both listeners are registered before the emitter is
// handed out, and run on the emitting thread, so each producer's events reach the front end in
// the order it emitted them. "SingleDownloadProgress" has no listener.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "mirvane/install/emitter.h"
#include "platform/console.h"
#include "src/bridge/app_handle.h"

namespace ostrel::game {

// Where the bridge's standard-output lines go: one call per line, without the line end.
using LinePrinter = std::function<void(std::string_view line)>;

// "Progress: {current}/{total} - {kind} ({percentage}%)", the install percentage
// (bridge::install_percentage) unlimited and written as plain_f32 (33.333332, 100).
std::string progress_line(const mirvane::install::MultipleDownloadProgress& progress);

// Holds the game's output lines back until it is opened, so the front end hears
// "minecraft-started" before the game's first line. Opening twice is harmless.
class OutputGate {
 public:
  void open();
  void wait_open();

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// One launch's emitter with the bridge's two listeners already registered; `gate` holds the
// game's lines back until the launch opens it. Each listener owns a copy of `app`.
struct GameEvents {
  std::shared_ptr<mirvane::install::GameEventEmitter> emitter;
  std::shared_ptr<OutputGate> gate;
};
GameEvents create_game_event_emitter(std::shared_ptr<bridge::AppHandle> app, LinePrinter print = print_line);

// The listeners' bodies, for one payload each. A payload that does not decode is dropped
// without an event or a line.
void on_download_progress(bridge::AppHandle& app, const LinePrinter& print, std::string_view payload);
void on_console_line(bridge::AppHandle& app, const LinePrinter& print, std::string_view payload);

}  // namespace ostrel::game
