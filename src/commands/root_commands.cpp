/*
 * Directory and memory command bodies. get_root_dir builds and ensures the launcher's directories,
 * sends a launcher log line at each step and answers with the root as a JSON string. set_root_dir
 * hands the path argument to OstrelDirectories::set_root_dir. get_system_ram reports total
 * physical memory in GiB as a JSON number.
 */
#include <cmath>

#include "mirvane/json/writer.h"
#include "platform/system_info.h"
#include "platform/utf8.h"
#include "src/bridge/arguments.h"
#include "src/commands/commands.h"
#include "src/bridge/log_event.h"
#include "src/layout/directories.h"

namespace ostrel::commands {

using bridge::emit_launcher_log;
using bridge::json_string;
using bridge::LogLevel;
using bridge::reject_text;
using layout::OstrelDirectories;

CommandAnswer get_root_dir(const CommandCall& call) {
  bridge::AppHandle& app = *call.app;
  emit_launcher_log(app, LogLevel::Info, "Fetching root dir...");
  auto dirs = OstrelDirectories::make();
  if (!dirs) {
    emit_launcher_log(app, LogLevel::Error, "Failed to init OstrelDirectories: " + dirs.error());
    return reject_text(dirs.error());
  }
  if (auto r = dirs->ensure(); !r) {
    emit_launcher_log(app, LogLevel::Error, "Failed to ensure OstrelDirectories: " + r.error().display());
    return reject_text(r.error().display());
  }
  const std::string& root = dirs->root.native();
  emit_launcher_log(app, LogLevel::Info, "Root dir found: " + utf8_lossy(root));
  // The log above converts lossily, so the root is logged even when it is not valid UTF-8; only
  // the answer rejects such a path.
  if (!is_valid_utf8(root)) return reject_text("path contains invalid UTF-8 characters");
  return json_string(root);
}

CommandAnswer set_root_dir(const CommandCall& call) {
  auto path = bridge::read_arg<std::string>(call, "path");
  if (!path) return reject_text(path.error());
  auto dirs = OstrelDirectories::make();
  if (!dirs) return reject_text(dirs.error());
  if (auto r = dirs->set_root_dir(std::filesystem::path(*path)); !r) return reject_text(r.error().display());
  return std::string("null");
}

std::string system_ram_json(std::uint64_t bytes) {
  // Round the byte count to a 32-bit float first, then scale by 2^-30 exactly.
  float total = static_cast<float>(bytes);
  float gib = total * std::ldexp(1.0f, -30);
  // Example: 17179869184 bytes is exact as a float and scales to 16, which format_f32 writes as
  // the JSON number.
  return mirvane::json::format_f32(gib);
}

CommandAnswer get_system_ram(const CommandCall&) { return system_ram_json(total_physical_memory()); }

}  // namespace ostrel::commands
