// Test helper: SyncEvents that keep what an update reports, in order, as comparable texts (the
// progress as the "minecraft-progress" payload the front end gets).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "mirvane/modpack/progress.h"
#include "src/bridge/log_event.h"

namespace modpack_test {

struct Recorder {
  std::vector<std::string> progress;  // the payload of each report
  std::vector<std::string> lines;     // "INFO text", "WARN text", "ERROR text"
  std::vector<std::string> all;       // both, interleaved as reported

  mirvane::modpack::SyncEvents events() {
    mirvane::modpack::SyncEvents e;
    e.progress = [this](const mirvane::modpack::SyncProgress& p) {
      std::lock_guard lock(mutex);
      progress.push_back(ostrel::bridge::progress_event_json(ostrel::bridge::modpack_progress_event(p)));
      all.push_back(progress.back());
    };
    e.log = [this](mirvane::LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex);
      const char* tag = level == mirvane::LogLevel::Error  ? "ERROR "
                        : level == mirvane::LogLevel::Warn ? "WARN "
                                                             : "INFO ";
      lines.push_back(tag + std::string(text));
      all.push_back(lines.back());
    };
    return e;
  }

  std::mutex mutex;
};

}  // namespace modpack_test
