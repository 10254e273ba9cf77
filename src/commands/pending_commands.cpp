// Bodies of commands whose subsystems are not part of this build yet. Each reads its arguments
// exactly as the finished body will, so argument errors already answer as they will then, and
// then rejects the call with a text saying the command is not available.
#include "src/lib/command_args.h"
#include "src/lib/commands.h"
#include "src/lib/front_end_records.h"

namespace ostrel {

CommandAnswer launch_ostrel(const CommandCall& call) {
  auto settings = read_command_arg<UserSettings>(call, "settings");
  if (!settings) return reject_text(settings.error());
  return reject_text("Failed to launch modpack: " + not_available_text(call.name));
}

CommandAnswer check_manifest_update(const CommandCall& call) { return fail(std::string("false")); }

CommandAnswer update_modpack(const CommandCall& call) {
  return reject_text("Failed to launch modpack: " + not_available_text(call.name));
}

CommandAnswer verify_modpack(const CommandCall& call) { return reject_text(not_available_text(call.name)); }

CommandAnswer check_launcher_update_command(const CommandCall& call) {
  auto current_version = read_command_arg<std::string>(call, "currentVersion");
  if (!current_version) return reject_text(current_version.error());
  auto repo_owner = read_command_arg<std::string>(call, "repoOwner");
  if (!repo_owner) return reject_text(repo_owner.error());
  auto repo_name = read_command_arg<std::string>(call, "repoName");
  if (!repo_name) return reject_text(repo_name.error());
  auto token = read_command_arg<std::optional<std::string>>(call, "token");
  if (!token) return reject_text(token.error());
  return reject_text("Failed to check for updates: " + not_available_text(call.name));
}

CommandAnswer authenticate_microsoft(const CommandCall& call) {
  auto code = read_command_arg<std::string>(call, "code");
  if (!code) return reject_text(code.error());
  return reject_text("Failed to authenticate with Microsoft: " + not_available_text(call.name));
}

CommandAnswer refresh_microsoft_token(const CommandCall& call) {
  auto refresh_token = read_command_arg<std::string>(call, "refreshToken");
  if (!refresh_token) return reject_text(refresh_token.error());
  return reject_text("Failed to refresh Microsoft token: " + not_available_text(call.name));
}

CommandAnswer open_microsoft_auth_modal(const CommandCall& call) { return reject_text(not_available_text(call.name)); }

CommandAnswer create_microsoft_auth_link(const CommandCall& call) {
  return reject_text("Failed to create Microsoft auth link: " + not_available_text(call.name));
}

CommandAnswer open_microsoft_auth_and_get_url(const CommandCall& call) {
  return reject_text("Failed to create auth URL: " + not_available_text(call.name));
}

CommandAnswer extract_code_from_redirect_url(const CommandCall& call) {
  auto url = read_command_arg<std::string>(call, "url");
  if (!url) return reject_text(url.error());
  return reject_text(not_available_text(call.name));
}

}  // namespace ostrel
