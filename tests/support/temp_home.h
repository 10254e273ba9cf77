// A throw-away home folder for one test: HOME (and, when asked, XDG_DATA_HOME) point into a new
// temporary folder until the object goes away, so no test ever touches the real home.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::testing {

class TempHome {
 public:
  TempHome() {
    std::string templ = (std::filesystem::temp_directory_path() / "ostrel-core-XXXXXX").string();
    char* made = ::mkdtemp(templ.data());
    base_ = made ? std::filesystem::path(made) : std::filesystem::path(templ);
    save("HOME", old_home_);
    save("XDG_DATA_HOME", old_xdg_);
    std::filesystem::create_directories(base_ / "home");
    ::setenv("HOME", (base_ / "home").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
  }
  ~TempHome() {
    restore("HOME", old_home_);
    restore("XDG_DATA_HOME", old_xdg_);
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& base() const { return base_; }
  std::filesystem::path home() const { return base_ / "home"; }
  // Where the launcher folder lies with HOME only.
  std::filesystem::path launcher_dir() const { return home() / ".local" / "share" / "OstrelLauncher"; }

 private:
  static void save(const char* name, std::optional<std::string>& slot) {
    if (const char* v = std::getenv(name)) slot = v;
  }
  static void restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      ::setenv(name, slot->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::filesystem::path base_;
  std::optional<std::string> old_home_, old_xdg_;
};

// Makes `dir` the current folder until the object goes away, so relative roots that a test hands
// to the code land in the test's own temporary folder.
class CurrentDirIn {
 public:
  explicit CurrentDirIn(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDirIn() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  CurrentDirIn(const CurrentDirIn&) = delete;
  CurrentDirIn& operator=(const CurrentDirIn&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace ostrel::testing
