// Body of check_launcher_update_command: the launcher's latest release, when it is newer.
#include "mirvane/release/check.h"
#include "src/bridge/arguments.h"
#include "src/commands/commands.h"

namespace ostrel::commands {

CommandAnswer check_launcher_update_command(const CommandCall& call) {
  // All four arguments are read before any network work. token may be absent and is then passed on
  // as an empty optional.
  auto args = bridge::read_args<std::string, std::string, std::string, std::optional<std::string>>(
      call, "currentVersion", "repoOwner", "repoName", "token");
  if (!args) return bridge::reject_text(args.error());
  auto& [current_version, repo_owner, repo_name, token] = *args;
  mirvane::release::ReleaseQuery query{std::move(current_version), std::move(repo_owner), std::move(repo_name),
                                       std::move(token)};
  auto release = mirvane::release::check_launcher_update(call.context->endpoints.release_api, query);
  if (!release) return bridge::reject_text("Failed to check for updates: " + release.error().display());
  // A successful check with no newer release answers JSON null; otherwise the answer is the record
  // written by write_release.
  if (!*release) return std::string("null");
  return mirvane::release::write_release(**release);
}

}  // namespace ostrel::commands
