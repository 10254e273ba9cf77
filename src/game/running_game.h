// The started game: the process-wide registry of running games (`running_processes`, one entry
// "minecraft") and the exit watch that waits for the game to end, removes its entry and tells the
// front end ("minecraft-exited", then the log line "Minecraft process exited").
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "src/bridge/app_handle.h"

namespace ostrel::game {

// The registry key of the launcher's game.
inline constexpr std::string_view kGameKey = "minecraft";

// A started game, shared by the registry and its exit watcher. `lock` is held by the watcher
// while it waits for the game; nothing else waits on the child.
struct GameProcess {
  explicit GameProcess(ChildProcess c) : child(std::move(c)) {}
  std::mutex lock;
  ChildProcess child;
};

// Records `game` under `name`, replacing (and releasing) an entry already there.
void register_running_game(std::string_view name, std::shared_ptr<GameProcess> game);
// Removes the entry `name` only when it is still `game`; true when it did.
bool forget_running_game(std::string_view name, const std::shared_ptr<GameProcess>& game);
// The entry `name`, or null.
std::shared_ptr<GameProcess> running_game(std::string_view name);

// Set once the game's output has been read to its end (and forwarded).
class OutputEnd {
 public:
  void set();
  // Whether it was set within `limit`.
  bool wait_for(std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool set_ = false;
};

struct ExitWatch {
  std::shared_ptr<bridge::AppHandle> app;
  std::shared_ptr<GameProcess> game;
  // When given, the watcher also lets the game's last output lines reach the front end before
  // it reports the end, waiting at most `output_grace` after the game has ended (a process the
  // game left behind may keep its output open).
  std::shared_ptr<OutputEnd> output_end;
  std::chrono::milliseconds output_grace{2000};
};

// The watch, on the calling thread: waits for the game to end (on a failed wait the log line
// "[Launcher:Zund][ERROR] Minecraft process exited with error: {}"), then for its output as said
// above, removes its registry entry when that is still this game, sends "minecraft-exited" with
// the text "exited" and the log line "[Launcher:Zund] Minecraft process exited". The exit
// status is not reported: a crash and a normal end look the same.
void watch_game_exit(const ExitWatch& watch);

// watch_game_exit as a task of its own on the command runtime; nobody waits for it.
void start_exit_watch(ExitWatch watch);

}  // namespace ostrel::game
