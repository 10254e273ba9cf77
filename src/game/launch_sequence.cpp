/*
 * Runs one launch from folders to a watched game process. launch_minecraft builds the directories,
 * the event bridge and an install::Config, and retries install_game. It then starts the process,
 * registers it under kGameKey, announces it and hands it to the exit watch. A LaunchLog holds the
 * access token once the identity is chosen, so later log lines and returned errors hide it.
 * OpenGateOnExit opens the console gate on every return path.
 */
#include "src/game/launch_sequence.h"

#include <cmath>
#include <thread>

#include "mirvane/launch/game_process.h"
#include "mirvane/loader/select.h"
#include "platform/fs.h"
#include "platform/utf8.h"
#include "src/bridge/command.h"
#include "src/bridge/log_event.h"
#include "src/game/float_text.h"
#include "src/game/running_game.h"

namespace ostrel::game {

namespace install = mirvane::install;
namespace fs = std::filesystem;
using bridge::LogLevel;

namespace {

// A lossy UTF-8 copy of the native path, used only for log text.
std::string path_text(const fs::path& p) { return utf8_lossy(p.native()); }

// The sequence's log lines, with the access token (should any text carry it) shown as "[hidden]".
class LaunchLog {
 public:
  explicit LaunchLog(bridge::AppHandle& app) : app_(app) {}
  void hide(std::string secret) { secret_ = std::move(secret); }
  void operator()(LogLevel level, const std::string& text) const { bridge::emit_launcher_log(app_, level, shown(text)); }
  // `text` as it may be shown: the access token replaced by "[hidden]".
  std::string shown(std::string text) const { return mirvane::launch::hide_secret(std::move(text), secret_); }

 private:
  bridge::AppHandle& app_;
  std::string secret_;
};

// Opens the output gate when the sequence ends, however it ends.
struct OpenGateOnExit {
  std::shared_ptr<OutputGate> gate;
  // Without this, an early failure would leave the console listener blocked in wait_open for good;
  // after a success, the second open is harmless.
  ~OpenGateOnExit() { gate->open(); }
};

bool looks_like_network_issue(const std::string& text) {
  // Plain substring tests on the already-hidden error text; any other failure gets no hint.
  return text.find("error sending request") != std::string::npos || text.find("timed out") != std::string::npos;
}

}  // namespace

LaunchOptions standard_launch_options(mirvane::Endpoints endpoints) {
  LaunchOptions options;
  options.endpoints = std::move(endpoints);
  return options;
}

install::AuthMethod choose_identity(const bridge::UserSettings& settings) {
  if (settings.auth_method == "microsoft" && settings.microsoft_account) {
    const bridge::MicrosoftAccount& a = *settings.microsoft_account;
    return {install::AuthMethod::Microsoft{a.username, a.xuid, a.uuid, a.access_token}};
  }
  return {install::AuthMethod::Offline{settings.username, std::nullopt}};
}

float memory_gigabytes(float allocated_ram) {
  if (std::isnan(allocated_ram)) return 1.0f;
  // 0.5 or any negative value gives 1.0; 4.5 stays 4.5.
  return allocated_ram > 1.0f ? allocated_ram : 1.0f;
}

install::Memory heap_size(float gigabytes) {
  // Clamped before the cast because converting a float beyond uint16_t's range is undefined:
  // 70000.0 gives 65535, and 4.9 gives 4.
  const std::uint16_t count = gigabytes >= 65535.0f ? 65535 : static_cast<std::uint16_t>(gigabytes);
  return {install::Memory::Gigabytes{count}};
}

Result<void, std::string> launch_minecraft(std::shared_ptr<bridge::AppHandle> app, const bridge::UserSettings& settings,
                                           const LaunchOptions& options) {
  LaunchLog log(*app);
  log(LogLevel::Info, "minecraft Launch function called");

  // Folders.
  auto made = options.directories ? options.directories() : layout::OstrelDirectories::make();
  if (!made) return fail(std::move(made.error()));
  const layout::OstrelDirectories dirs = std::move(*made);
  if (auto ensured = dirs.ensure(); !ensured) return fail(ensured.error().display());
  const fs::path instance = dirs.instance;
  log(LogLevel::Info, "Launch Minecraft found instance " + path_text(instance));

  // The bridge to the front end, listeners registered before anything can be emitted.
  GameEvents events = create_game_event_emitter(app, options.print);
  // Declared right after the emitter exists, so every later return runs its destructor.
  OpenGateOnExit open_gate{events.gate};

  // Identity and memory.
  install::AuthMethod auth = choose_identity(settings);
  // Only a Microsoft identity has a token to hide; this comes before any line or error that could
  // carry it.
  if (const auto* account = std::get_if<install::AuthMethod::Microsoft>(&auth.value)) log.hide(account->access_token);
  const float memory = memory_gigabytes(settings.allocated_ram);
  log(LogLevel::Info, "Memory GB " + plain_f32(memory));

  // The loader.
  std::unique_ptr<mirvane::install::Loader> loader;
  if (options.loader) {
    auto selected = mirvane::loader::select_mod_loader(options.loader->name, options.loader->version);
    if (!selected) return fail(std::move(selected.error()));
    loader = std::move(*selected);
  }

  log(LogLevel::Info, "Meta Path " + path_text(dirs.meta));
  log(LogLevel::Info, "Instance Path " + path_text(instance));
  const fs::path java_dir = join_path(join_path(dirs.java_versions, "default"), "bin");
  log(LogLevel::Info, "Java Path " + path_text(java_dir));

  install::Config config;
  config.root_dir = dirs.meta;
  config.version = options.game_version;
  config.auth = std::move(auth);
  config.instance = install::InstanceProfile{"", instance};
  config.runtime_dir = java_dir;
  config.memory = heap_size(memory);
  config.loader = std::move(loader);
  config.endpoints = options.endpoints;

  log(LogLevel::Info, "Preparing to fetch version manifest and verify Minecraft assets...");

  // The install, in up to `attempts` attempts.
  for (int attempt = 1;; ++attempt) {
    // Attempt 1 logs nothing extra; with attempts 3, the lines read 2/3 and 3/3.
    if (attempt > 1) {
      log(LogLevel::Info,
          "Retry attempt " + std::to_string(attempt) + "/" + std::to_string(options.attempts) + " for installation...");
    }
    auto installed = install::install_game(config, events.emitter.get(), options.install);
    if (installed) break;
    // The error is hidden once here and reused for the warning, the hint test, the final error
    // line and the returned failure.
    const std::string error = log.shown(installed.error().display());
    log(LogLevel::Warn, "Install attempt " + std::to_string(attempt) + " failed: " + error);
    if (looks_like_network_issue(error))
      log(LogLevel::Hint, "This looks like a network issue. Please check your internet connection.");
    // With attempts 3, failures 1 and 2 sleep and loop, and failure 3 returns; with attempts of 0
    // or less, the first failure ends the sequence.
    if (attempt >= options.attempts) {
      log(LogLevel::Error,
          "All installation attempts failed. Please check your internet connection and try again. Last error: " + error);
      return fail(error);
    }
    log(LogLevel::Info, "Waiting 3 seconds before retrying...");
    std::this_thread::sleep_for(options.retry_delay);
  }
  log(LogLevel::Info, "Minecraft installation/verification successful!");
  log(LogLevel::Info, "Launching Minecraft process...");

  // The game.
  auto output_end = std::make_shared<OutputEnd>();
  // The process launcher gets the shared emitter rather than a raw pointer. It also gets a
  // callback that sets output_end, so the exit watch can wait for the last lines.
  auto started = mirvane::launch::launch_game_process(config, events.emitter, [output_end] { output_end->set(); });
  if (!started) {
    const std::string error = log.shown(started.error().display());
    log(LogLevel::Error, "Failed to launch: " + error);
    return fail(error);
  }
  auto game = std::make_shared<GameProcess>(std::move(*started));
  // Replaces any previous entry under kGameKey.
  register_running_game(kGameKey, game);
  bridge::emit_ui_event(*app, "minecraft-started", bridge::json_string("started"));
  log(LogLevel::Info, "Minecraft started!");
  // Opened only after minecraft-started went out, so console lines held at the gate reach the
  // front end after it.
  events.gate->open();
  // The watch runs as its own task; this function returns without waiting for the game.
  start_exit_watch(ExitWatch{app, std::move(game), std::move(output_end), options.output_grace});
  return {};
}

}  // namespace ostrel::game
