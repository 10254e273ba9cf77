// Helpers of the install tests: a temporary folder, small file helpers, the real upstream
// documents, and a test loader.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mirvane/loader/loader.h"

namespace install_test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "ostrel-install-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string upstream(const std::string& relative) {
  return read_file(fs::path(OSTREL_UPSTREAM_FIXTURES) / relative);
}

// A loader that records its merges and appends a library and a main class of its own.
class TestLoader : public mirvane::loader::Loader {
 public:
  explicit TestLoader(std::string version, int* merges = nullptr) : version_(std::move(version)), merges_(merges) {}
  mirvane::loader::MergeResult merge(const mirvane::install::Config& config, mirvane::version_json::VersionMeta meta,
                                     mirvane::install::GameEventEmitter*) const override;
  std::string version() const override { return version_; }

 private:
  std::string version_;
  int* merges_;
};

}  // namespace install_test
