// The mod loader launch_ostrel installs the game with, and the install options that go with it
// (native libraries; the loader's processors).
//
// SWITCH: kNeoForgeReady says whether the NeoForge merge and its processors are part of the
// build. With it false, the loader is still selected by name (unknown names fail with
// "Unsupported mod loader: {name}") but its merge fails with kLoaderPendingText, so every install
// that has to merge a profile fails with "Operation failed: {kLoaderPendingText}", and no
// processor runs. With it true, launch_ostrel installs and starts the modded game.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mirvane/install/install_game.h"
#include "mirvane/install/loader.h"
#include "platform/result.h"

namespace ostrel::game {

inline constexpr bool kNeoForgeReady = true;

inline constexpr std::string_view kLoaderPendingText =
    "the NeoForge install is not part of this build yet (mod loader merge pending)";

// The loader for `name` at `version`, as the launch uses it (see the switch above).
Result<std::unique_ptr<mirvane::install::Loader>, std::string> select_launch_loader(std::string_view name,
                                                                                  std::string_view version);

// Stands for `loader` while its merge is not part of the build: it answers the loader's version
// (so the version id stays the launcher's) and fails every merge with kLoaderPendingText.
std::unique_ptr<mirvane::install::Loader> pending_loader(std::unique_ptr<mirvane::install::Loader> loader);

// The install's options for a launch: the native libraries fetched and unpacked (step 14) and,
// with the switch on, the loader's processors (step 15); the download engine's defaults.
mirvane::install::InstallOptions launch_install_options();

}  // namespace ostrel::game
