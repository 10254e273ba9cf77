/*
 * Finds a running game process: the process name must contain one of the platform's game names,
 * and the process's joined command line must contain a game marker, compared without regard to
 * ASCII case.
 */
#include <algorithm>
#include <string>

#include "src/commands/commands.h"

namespace ostrel::commands {

namespace {

// Example: args {"java", "-cp", "Forge.jar"} become "java -cp forge.jar", which contains "forge".
// Only ASCII letters are lower-cased.
bool mentions_game(const ProcessInfo& p) {
  std::string line;
  for (size_t i = 0; i < p.args.size(); ++i) {
    if (i) line += ' ';
    line += p.args[i];
  }
  std::transform(line.begin(), line.end(), line.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
  for (std::string_view word : {"minecraft", "--username", "net.minecraft", "forge"}) {
    if (line.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool is_minecraft_running(const std::vector<ProcessInfo>& processes, const HostPlatform& platform) {
  // One pass per name, in the platform's order; the name test is case-sensitive.
  for (std::string_view name : platform.game_process_names) {
    for (const ProcessInfo& p : processes) {
      if (p.name.find(name) != std::string::npos && mentions_game(p)) return true;
    }
  }
  return false;
}

CommandAnswer is_minecraft_running(const CommandCall&) {
  return std::string(is_minecraft_running(list_processes(), host_platform()) ? "true" : "false");
}

}  // namespace ostrel::commands
