// The game's command line: the launch variables, their substitution into argument templates,
// the class path, and the whole argument list from a version profile and a configuration.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mirvane/install/config.h"
#include "mirvane/metadata/version_meta.h"

namespace mirvane::launch {

// The launch variables as (key, value) pairs, keys with their "${" and "}".
using LaunchVariables = std::vector<std::pair<std::string, std::string>>;

// The public client identifier the game is told it was started with.
inline constexpr std::string_view kClientId = "00000000402b5328";
inline constexpr std::string_view kLauncherName = "mirvane";
inline constexpr std::string_view kLauncherVersion = "1.1.3";

// What the table is built from besides the configuration.
struct LaunchContext {
  std::string version_id;
  std::filesystem::path game_dir;
  std::string classpath;
  // The offline UUID: the configured one, or a fresh random one for this launch.
  std::string offline_uuid;
};

// The 19 launch variables, in their fixed order.
LaunchVariables launch_variables(const install::Config& config, const metadata::version_json::VersionMeta& profile,
                                 const LaunchContext& context);

// `text` with every placeholder of the table replaced by its value. One left-to-right pass: at
// each position the table's keys are tried in order, and inserted values are never searched
// again, so a value that holds a key's text (a player named "${clientid}") stays as it is.
// Placeholders not in the table stay unchanged.
std::string substitute_launch_variables(const LaunchVariables& variables, std::string_view text);

// The class-path entry of one library: libraries_dir joined with its artifact's "path", or
// nothing when it is kept off the class path (skip_args, natives, no artifact path, or refused
// by its rules on `host`).
std::optional<std::string> library_classpath_entry(const std::filesystem::path& libraries_dir,
                                                   const metadata::version_json::Library& library,
                                                   const ostrel::HostPlatform& host);

// Every admitted library's entry in profile order, then the client jar, joined with the host's
// class-path separator.
std::string build_classpath(const install::Config& config, const metadata::version_json::VersionMeta& profile);

// The maximum-heap argument: "-Xmx2G" without a size, "-Xmx{n}G" or "-Xmx{n}M".
std::string heap_argument(const std::optional<install::Memory>& memory);

// The arguments after the Java program: heap size, JVM arguments (conditional entries by their
// rules on the host), extra JVM arguments, main class (not substituted), game arguments (plain
// texts only; conditional entries are skipped), extra game arguments. A profile without
// "arguments" uses "-Djava.library.path=${natives_directory}", "-cp", "${classpath}" and its
// "minecraftArguments" split at white space.
std::vector<std::string> build_arguments(const install::Config& config, const metadata::version_json::VersionMeta& profile,
                                         const LaunchVariables& variables);

// The runtime's program: Config::runtimes_dir / component / "bin" / the host's Java program.
std::filesystem::path java_executable_path(const install::Config& config, const metadata::version_json::JavaVersion& java);

// A random version-4 UUID, 36 lower-case characters with hyphens.
std::string random_uuid_v4();

}  // namespace mirvane::launch
