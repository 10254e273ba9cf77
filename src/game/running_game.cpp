/*
 * Keeps one process-wide map of running games and waits for each game's end. launch_minecraft
 * registers a GameProcess, and the exit watch later waits on its child under that process's lock.
 * The watch then waits up to the grace for OutputEnd, removes the entry only if it still holds
 * this game, and reports the exit.
 */
#include "src/game/running_game.h"

#include <functional>
#include <map>
#include <utility>

#include "src/bridge/command.h"
#include "src/bridge/log_event.h"
#include "src/bridge/runtime.h"

namespace ostrel::game {

namespace {

struct Registry {
  std::mutex mutex;  // held only for one insertion, removal or look-up
  // std::less<> lets find take a string_view directly, without building a std::string key.
  std::map<std::string, std::shared_ptr<GameProcess>, std::less<>> games;
};

Registry& running_processes() {
  // Never deleted, so no static destructor runs on it at exit.
  static Registry* registry = new Registry();  // lives as long as the process
  return *registry;
}

}  // namespace

void register_running_game(std::string_view name, std::shared_ptr<GameProcess> game) {
  std::shared_ptr<GameProcess> replaced;  // released after the lock
  Registry& r = running_processes();
  std::lock_guard lock(r.mutex);
  auto it = r.games.find(name);
  if (it == r.games.end()) {
    r.games.emplace(std::string(name), std::move(game));
  } else {
    replaced = std::exchange(it->second, std::move(game));
  }
}

bool forget_running_game(std::string_view name, const std::shared_ptr<GameProcess>& game) {
  // Declared before the lock, so the entry's last reference, if this was it, is dropped after the
  // mutex is released.
  std::shared_ptr<GameProcess> removed;
  Registry& r = running_processes();
  std::lock_guard lock(r.mutex);
  auto it = r.games.find(name);
  // Compares pointer identity, so an older watcher cannot remove a newer game registered under the
  // same name.
  if (it == r.games.end() || it->second != game) return false;
  removed = std::move(it->second);
  r.games.erase(it);
  return true;
}

std::shared_ptr<GameProcess> running_game(std::string_view name) {
  Registry& r = running_processes();
  std::lock_guard lock(r.mutex);
  auto it = r.games.find(name);
  return it == r.games.end() ? nullptr : it->second;
}

void OutputEnd::set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  done_.notify_all();
}

bool OutputEnd::wait_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Returns true at once if set came first, and false when limit passes without it.
  return done_.wait_for(lock, limit, [&] { return set_; });
}

void watch_game_exit(const ExitWatch& watch) {
  bridge::AppHandle& app = *watch.app;
  {
    std::lock_guard child_lock(watch.game->lock);
    auto status = watch.game->child.wait();
    if (!status) {
      bridge::emit_launcher_log(app, bridge::LogLevel::Error,
                                "Minecraft process exited with error: " + status.error().display());
    }
    if (watch.output_end) watch.output_end->wait_for(watch.output_grace);
    forget_running_game(kGameKey, watch.game);
    bridge::emit_ui_event(app, "minecraft-exited", bridge::json_string("exited"));
    bridge::emit_launcher_log(app, bridge::LogLevel::Info, "Minecraft process exited");
  }
}

void start_exit_watch(ExitWatch watch) {
  bridge::spawn([watch = std::move(watch)] { watch_game_exit(watch); });
}

}  // namespace ostrel::game
