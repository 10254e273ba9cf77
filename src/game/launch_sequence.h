// The launch sequence behind launch_ostrel: folders, the event bridge, the player's identity,
// memory, the mod loader and the launch configuration; the install in up to `attempts` attempts;
// then the game started, recorded in the registry, announced ("minecraft-started") and watched.
// The steps report to the front end as "logs" lines ("[Launcher:Zund] ..."), listed at
// launch_minecraft.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mirvane/core/endpoints.h"
#include "mirvane/install/config.h"
#include "mirvane/install/install_game.h"
#include "platform/result.h"
#include "src/bridge/app_handle.h"
#include "src/bridge/front_end_records.h"
#include "src/game/game_events.h"
#include "src/layout/directories.h"

namespace ostrel::game {

inline constexpr const char* kGameVersion = "1.21.1";
inline constexpr const char* kLoaderName = "neoforge";
inline constexpr const char* kLoaderVersion = "21.1.215";

// What launch_ostrel fixes, and what tests change.
struct LaunchOptions {
  std::string game_version = kGameVersion;
  // The mod loader by name and version; none: the vanilla game (tests).
  struct LoaderChoice {
    std::string name;
    std::string version;
  };
  std::optional<LoaderChoice> loader = LoaderChoice{kLoaderName, kLoaderVersion};
  int attempts = 3;
  std::chrono::milliseconds retry_delay{3000};
  mirvane::Endpoints endpoints = mirvane::Endpoints::defaults();
  mirvane::install::InstallOptions install = {};
  // The folder layout; by default read from the pointer file (OstrelDirectories::make).
  std::function<Result<layout::OstrelDirectories, std::string>()> directories;
  LinePrinter print = print_line;
  // How long the exit watch lets the game's last output lines arrive after the game ended.
  std::chrono::milliseconds output_grace{2000};
};

// The options launch_ostrel runs with: LaunchOptions' defaults with `endpoints` as the one
// change. So: the game 1.21.1 with NeoForge 21.1.215, three install attempts 3 s apart, the
// install's own download run and its native-library and processor steps, the folders from the
// pointer file, the event bridge's standard-output lines through print_line, and 2 s of output
// grace.
LaunchOptions standard_launch_options(mirvane::Endpoints endpoints);

// The player's identity: the account's when `auth_method` is exactly "microsoft" and an account
// is present; otherwise offline play under `username`, without a UUID.
mirvane::install::AuthMethod choose_identity(const bridge::UserSettings& settings);

// The memory the player asked for: the larger of `allocated_ram` and 1 (1 for NaN).
float memory_gigabytes(float allocated_ram);
// That memory as the heap size: truncated toward zero, at most 65535 gigabytes. For values of
// memory_gigabytes only (1 or more): for NaN, or -1 and below, the conversion is undefined.
mirvane::install::Memory heap_size(float gigabytes);

// Runs the sequence; returns once the game runs (or on the first failure, with the display text
// of the error that stopped it). Log lines, in order:
//   "[Launcher:Zund] minecraft Launch function called"
//   (folders made; a failure ends the sequence here, with no further line)
//   "[Launcher:Zund] Launch Minecraft found instance {instance}"
//   "[Launcher:Zund] Memory GB {memory as plain_f32}"
//   (loader selected; its failure ends the sequence)
//   "[Launcher:Zund] Meta Path {meta}"
//   "[Launcher:Zund] Instance Path {instance}"
//   "[Launcher:Zund] Java Path {java_versions/default/bin}"
//   "[Launcher:Zund] Preparing to fetch version manifest and verify Minecraft assets..."
//   per attempt n of 3: from the second on "[Launcher:Zund] Retry attempt {n}/3 for installation...";
//     on failure "[Launcher:Zund][WARN] Install attempt {n} failed: {error}", then, when the text
//     holds "error sending request" or "timed out",
//     "[Launcher:Zund][HINT] This looks like a network issue. Please check your internet connection.",
//     then "[Launcher:Zund] Waiting 3 seconds before retrying..." (the pause follows), or after
//     the last "[Launcher:Zund][ERROR] All installation attempts failed. Please check your
//     internet connection and try again. Last error: {error}" (the sequence ends)
//   "[Launcher:Zund] Minecraft installation/verification successful!"
//   "[Launcher:Zund] Launching Minecraft process..."
//   (a failed start: "[Launcher:Zund][ERROR] Failed to launch: {error}", the sequence ends)
//   the event "minecraft-started" ("started"), then "[Launcher:Zund] Minecraft started!"
// The game's output lines follow (game_events.h), then the exit watch's (running_game.h). The
// access token never appears in a line: where it would, "[hidden]" stands.
Result<void, std::string> launch_minecraft(std::shared_ptr<bridge::AppHandle> app,
                                           const bridge::UserSettings& settings, const LaunchOptions& options);

}  // namespace ostrel::game
