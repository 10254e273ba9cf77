// Bodies of the modpack commands: check_manifest_update, update_modpack and verify_modpack.
#include "mirvane/modpack/check.h"
#include "mirvane/modpack/sync.h"
#include "mirvane/modpack/verify.h"
#include "src/bridge/log_event.h"
#include "src/commands/commands.h"
#include "src/layout/directories.h"

namespace ostrel::commands {

namespace {

namespace modpack = mirvane::modpack;

Result<modpack::ModpackFolders, std::string> modpack_folders() {
  auto dirs = layout::OstrelDirectories::make();
  if (!dirs) return fail(std::move(dirs.error()));
  return modpack::ModpackFolders{dirs->instance, dirs->meta};
}

}  // namespace

// Every failure rejects with the JSON value false, without a text or a log line.
CommandAnswer check_manifest_update(const CommandCall& call) {
  auto folders = modpack_folders();
  if (!folders) return fail(std::string("false"));
  auto needed = modpack::check_manifest_update(*folders, call.context->endpoints);
  if (!needed) return fail(std::string("false"));
  return std::string(*needed ? "true" : "false");
}

// Rejects with "Failed to launch modpack: " and the update's failure text: the manifest's fetch or
// reading, "{n} of {total} files could not be downloaded: ..." (mirvane/modpack/sync.h), or the
// local copy's write.
CommandAnswer update_modpack(const CommandCall& call) {
  auto folders = modpack_folders();
  if (!folders) return bridge::reject_text("Failed to launch modpack: " + folders.error());
  bridge::AppHandle& app = *call.app;
  modpack::SyncEvents events;
  events.progress = [&app](const modpack::SyncProgress& p) { bridge::emit_progress(app, bridge::modpack_progress_event(p)); };
  events.log = [&app](bridge::LogLevel level, std::string_view text) { bridge::emit_launcher_log(app, level, text); };
  auto synced = modpack::sync_modpack(*folders, call.context->endpoints, events);
  if (!synced) return bridge::reject_text("Failed to launch modpack: " + synced.error().display());
  return std::string("null");
}

CommandAnswer verify_modpack(const CommandCall& call) {
  auto folders = modpack_folders();
  if (!folders) return bridge::reject_text(folders.error());
  auto intact = modpack::verify_modpack(*folders);
  if (!intact) return bridge::reject_text(intact.error().display());
  return std::string(*intact ? "true" : "false");
}

}  // namespace ostrel::commands
