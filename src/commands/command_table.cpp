/*
 * Maps a command name to its body with a linear search of a constant table and hands each match to
 * bridge::run_command. command_handler puts the context into one shared_ptr when the handler is
 * made, so every call that handler receives shares that same immutable context.
 */
#include "src/commands/command_table.h"

#include <string_view>

#include "src/bridge/dispatch.h"
#include "src/commands/commands.h"

namespace ostrel::commands {

namespace {

using bridge::CommandBody;
using bridge::CommandEntry;

struct NamedCommand {
  std::string_view name;
  CommandEntry entry;
};

// Every command of the front end. A call's name must equal one of these byte for byte.
constexpr NamedCommand kCommands[] = {
    {"get_root_dir", {&get_root_dir}},
    {"set_root_dir", {&set_root_dir}},
    {"get_system_ram", {&get_system_ram}},
    {"is_minecraft_running", {static_cast<CommandBody>(&is_minecraft_running), true}},
    {"launch_ostrel", {&launch_ostrel}},
    {"check_manifest_update", {&check_manifest_update}},
    {"update_modpack", {&update_modpack}},
    {"verify_modpack", {&verify_modpack}},
    {"check_launcher_update_command", {&check_launcher_update_command}},
    {"authenticate_microsoft", {&authenticate_microsoft}},
    {"refresh_microsoft_token", {&refresh_microsoft_token}},
    {"validate_microsoft_token", {&validate_microsoft_token}},
    {"open_microsoft_auth_modal", {&open_microsoft_auth_modal}},
    {"create_microsoft_auth_link", {&create_microsoft_auth_link}},
    {"open_microsoft_auth_and_get_url", {&open_microsoft_auth_and_get_url}},
    {"extract_code_from_redirect_url", {&extract_code_from_redirect_url}},
};

// A miss returns a default CommandEntry, whose null body marks the name as unknown. If a name were
// listed twice, the first entry would win.
CommandEntry find_command(std::string_view name) {
  for (const NamedCommand& c : kCommands) {
    if (c.name == name) return c.entry;
  }
  return {};
}

}  // namespace

bool dispatch_command(bridge::Invoke invoke, std::shared_ptr<const bridge::LauncherContext> context) {
  CommandEntry entry = find_command(invoke.name);
  // Only an unknown name returns false, and the invoke is then left untouched.
  if (!entry.body) return false;
  bridge::run_command(entry, std::move(invoke), std::move(context));
  return true;
}

std::function<bool(bridge::Invoke)> command_handler(bridge::LauncherContext context) {
  return [context = std::make_shared<const bridge::LauncherContext>(std::move(context))](bridge::Invoke invoke) {
    return dispatch_command(std::move(invoke), context);
  };
}

}  // namespace ostrel::commands
