/*
 * Starts the game. The stored profile is read, then the class path, launch variables and argument
 * list are built in that order, since each feeds the next. The runtime's Java program is then
 * spawned in the game directory with its standard output piped. When an emitter is given, a
 * detached thread forwards that output line by line with the signed-in player's token masked.
 */
#include "mirvane/launch/game_process.h"

#include <thread>

#include "mirvane/install/fetch.h"
#include "mirvane/launch/arguments.h"
#include "platform/fs.h"
#include "platform/utf8.h"

namespace mirvane::launch {

namespace fs = std::filesystem;

ostrel::Result<metadata::version_json::VersionMeta, MirvaneError> read_version_meta(const fs::path& path) {
  return install::read_json_file(path, &metadata::version_json::parse_version_meta_str);
}

fs::path game_directory(const install::Config& config) {
  if (!config.instance) return config.root_dir;
  return config.instance->path / config.instance->name;
}

std::string hide_secret(std::string text, std::string_view secret) {
  // An empty secret would match at every position and the loop would never end, so the text is
  // returned as it is.
  if (secret.empty()) return text;
  // The search resumes after the inserted placeholder, so a secret that occurs inside "[hidden]"
  // cannot match it again. "xabcabc" with secret "abc" becomes "x[hidden][hidden]".
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kHidden.size()))
    text.replace(at, secret.size(), kHidden);
  return text;
}

void forward_game_output(ostrel::UniqueFd output, const std::shared_ptr<install::GameEventEmitter>& emitter,
                         const std::string& secret) {
  ostrel::LineReader reader(std::move(output));
  while (auto line = reader.next_line()) {
    // Lines that are not valid UTF-8 are rebuilt with replacement characters; valid ones are moved
    // through unchanged.
    std::string text = ostrel::is_valid_utf8(*line) ? std::move(*line) : ostrel::utf8_lossy(*line);
    emitter->emit_console(hide_secret(std::move(text), secret));
  }
}

ostrel::Result<ostrel::ChildProcess, MirvaneError> launch_game_process(
    const install::Config& config, std::shared_ptr<install::GameEventEmitter> emitter,
    std::function<void()> on_output_end) {
  const std::string version_id = config.version_id();
  auto profile = read_version_meta(config.version_json_path());
  if (!profile) return ostrel::fail(std::move(profile).error());

  LaunchContext context;
  context.version_id = version_id;
  context.game_dir = game_directory(config);
  context.classpath = build_classpath(config, *profile);
  std::string secret;
  // Only a Microsoft sign-in has a token to mask. An offline player without a configured UUID gets
  // a new random one for this launch.
  if (const auto* off = std::get_if<install::AuthMethod::Offline>(&config.auth.value)) {
    context.offline_uuid = off->uuid.value_or(random_uuid_v4());
  } else {
    secret = std::get<install::AuthMethod::Microsoft>(config.auth.value).access_token;
  }
  const LaunchVariables variables = launch_variables(config, *profile, context);

  ostrel::SpawnOptions spawn;
  spawn.args = build_arguments(config, *profile, variables);
  // A profile without java_version gives an empty component, so the program is looked for directly
  // under runtimes_dir/bin.
  spawn.program = java_executable_path(config, profile->java_version.value_or(metadata::version_json::JavaVersion{"", 0}));
  spawn.cwd = context.game_dir;
  spawn.pipe_stdout = true;
  spawn.new_session = true;

  // The directory is created before spawning because it becomes the child's working directory.
  if (auto made = ostrel::create_dir_all(context.game_dir); !made)
    return ostrel::fail(MirvaneError::io(made.error().display()));
  auto child = ostrel::spawn_process(spawn);
  if (!child) return ostrel::fail(MirvaneError::io(child.error().display()));

  ostrel::UniqueFd out = child->take_stdout();
  if (!out) return ostrel::fail(MirvaneError(ErrorKind::Take, "Child -> stdout"));
  if (emitter) {
    std::thread([out = std::move(out), emitter = std::move(emitter), secret,
                 on_output_end = std::move(on_output_end)]() mutable {
      forward_game_output(std::move(out), emitter, secret);
      // The thread's share of the emitter is released before on_output_end runs.
      emitter.reset();
      if (on_output_end) on_output_end();
    }).detach();
  } else if (on_output_end) {
    // With no emitter, the callback runs at once on this thread and `out` is never read.
    on_output_end();
  }
  return std::move(*child);
}

}  // namespace mirvane::launch
