// Helpers of the install tests: a temporary folder, small file helpers, the real upstream
// documents, and a test loader.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mirvane/install/config.h"
#include "mirvane/install/loader.h"
#include "tests/support/files.h"

namespace install_test {

namespace fs = std::filesystem;

using ostrel::testing::read_file;
using ostrel::testing::TempDir;
using ostrel::testing::write_file;

inline std::string upstream(const std::string& relative) {
  return read_file(fs::path(OSTREL_UPSTREAM_FIXTURES) / relative);
}

// A loader that records its merges (and, with `seen`, the configuration the last one received)
// and appends a library and a main class of its own.
class TestLoader : public mirvane::install::Loader {
 public:
  explicit TestLoader(std::string version, int* merges = nullptr, mirvane::install::Config* seen = nullptr)
      : version_(std::move(version)), merges_(merges), seen_(seen) {}
  mirvane::install::MergeResult merge(const mirvane::install::Config& config, mirvane::metadata::version_json::VersionMeta meta,
                                     mirvane::install::GameEventEmitter*) const override;
  std::string version() const override { return version_; }

 private:
  std::string version_;
  int* merges_;
  mirvane::install::Config* seen_;
};

}  // namespace install_test
