// Test helper: SyncEvents that keep what an update reports, in order, as comparable texts.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "mirvane/modpack/progress.h"

namespace modpack_test {

struct Recorder {
  std::vector<std::string> progress;  // progress_event_json of each payload
  std::vector<std::string> lines;     // "INFO text", "WARN text", "ERROR text"
  std::vector<std::string> all;       // both, interleaved as reported

  mirvane::modpack::SyncEvents events() {
    mirvane::modpack::SyncEvents e;
    e.progress = [this](const mirvane::modpack::SyncProgress& p) {
      std::lock_guard lock(mutex);
      progress.push_back(mirvane::modpack::progress_event_json(p));
      all.push_back(progress.back());
    };
    e.log = [this](mirvane::modpack::LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex);
      const char* tag = level == mirvane::modpack::LogLevel::Error  ? "ERROR "
                        : level == mirvane::modpack::LogLevel::Warn ? "WARN "
                                                                      : "INFO ";
      lines.push_back(tag + std::string(text));
      all.push_back(lines.back());
    };
    return e;
  }

  std::mutex mutex;
};

}  // namespace modpack_test
