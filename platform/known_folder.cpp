/*
 * Finds the user's data folder and temporary folder from environment variables, falling back to
 * fixed places under $HOME or to /tmp.
 */
#include "platform/known_folder.h"

#include <cstdlib>

namespace ostrel {

std::optional<std::filesystem::path> roaming_app_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is skipped, since it would resolve against whatever the working
  // folder happens to be.
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share";
  return std::nullopt;
}

std::filesystem::path temp_dir() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && tmp[0] != '\0') return std::filesystem::path(tmp);
  return std::filesystem::path("/tmp");
}

}  // namespace ostrel
