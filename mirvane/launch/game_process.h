// Starting the game: the stored version profile read back, the command line built, the runtime's
// Java program started in the game directory, and its output handed line by line to the emitter.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "mirvane/install/config.h"
#include "mirvane/install/emitter.h"
#include "mirvane/metadata/version_meta.h"
#include "platform/process.h"
#include "platform/result.h"

namespace mirvane::launch {

// The version profile stored at `path`: IO when it cannot be read or is not UTF-8, Json when it
// is not a valid profile.
ostrel::Result<metadata::version_json::VersionMeta, MirvaneError> read_version_meta(const std::filesystem::path& path);

// The game directory: the instance's path joined with its name, or Config.root_dir.
std::filesystem::path game_directory(const install::Config& config);

// Starts the game as the configuration says. With an emitter, a thread of its own reads the
// game's standard output to its end and emits each line as "Console" (bytes that are not UTF-8
// become U+FFFD; the access token of a signed-in player is replaced by "[hidden]"); without
// one, the output is closed. The game runs in a session of its own, so it outlives the launcher.
// `on_output_end`, when given, is called once the output has been read to its end (on the
// forwarding thread; at once when there is no emitter), after the last "Console" event.
// Failures: IO (profile missing or unreadable, game directory not creatable, program not
// startable), Json (profile unreadable as a profile).
ostrel::Result<ostrel::ChildProcess, MirvaneError> launch_game_process(
    const install::Config& config, std::shared_ptr<install::GameEventEmitter> emitter,
    std::function<void()> on_output_end = {});

// What stands in for the access token wherever a text might show it.
inline constexpr std::string_view kHidden = "[hidden]";

// `text` with every occurrence of `secret` replaced by kHidden (unchanged when `secret` is empty).
std::string hide_secret(std::string text, std::string_view secret);

// Reads `output` to its end and emits each line as "Console" (see above). `secret`, when not
// empty, is replaced in every line. Runs on the calling thread.
void forward_game_output(ostrel::UniqueFd output, const std::shared_ptr<install::GameEventEmitter>& emitter,
                         const std::string& secret);

}  // namespace mirvane::launch
