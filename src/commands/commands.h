// The bodies of the front end's commands. Each reads its arguments from the call first
// (stopping at the first that cannot be read), then does its work with the call's launcher
// context (the services' addresses, the sign-in window's timing) and returns its answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_platform.h"
#include "platform/system_info.h"
#include "src/bridge/command.h"

namespace ostrel::commands {

using bridge::CommandAnswer;
using bridge::CommandCall;

// Directory and memory commands.
CommandAnswer get_root_dir(const CommandCall& call);
CommandAnswer set_root_dir(const CommandCall& call);
CommandAnswer get_system_ram(const CommandCall& call);

// The answer of get_system_ram for a total of `bytes` of physical memory, as JSON text.
std::string system_ram_json(std::uint64_t bytes);

// Whether a game seems to run among `processes`: a process whose name contains one of the
// platform's game process names and whose command line mentions the game or a loader.
bool is_minecraft_running(const std::vector<ProcessInfo>& processes, const HostPlatform& platform);
// The inline body: scans the system's processes now.
CommandAnswer is_minecraft_running(const CommandCall& call);

// Game launch and modpack commands.
CommandAnswer launch_ostrel(const CommandCall& call);
CommandAnswer check_manifest_update(const CommandCall& call);
CommandAnswer update_modpack(const CommandCall& call);
CommandAnswer verify_modpack(const CommandCall& call);
CommandAnswer check_launcher_update_command(const CommandCall& call);

// Microsoft sign-in commands.
CommandAnswer authenticate_microsoft(const CommandCall& call);
CommandAnswer refresh_microsoft_token(const CommandCall& call);
CommandAnswer validate_microsoft_token(const CommandCall& call);
CommandAnswer open_microsoft_auth_modal(const CommandCall& call);
CommandAnswer create_microsoft_auth_link(const CommandCall& call);
CommandAnswer open_microsoft_auth_and_get_url(const CommandCall& call);
CommandAnswer extract_code_from_redirect_url(const CommandCall& call);

}  // namespace ostrel::commands
