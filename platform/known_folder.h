// The user's folders that the launcher keeps its files in.
#pragma once

#include <filesystem>
#include <optional>

namespace ostrel {

// The user's roaming application-data folder: on Linux $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share; none when neither can be determined.
std::optional<std::filesystem::path> roaming_app_data_dir();

// The folder for temporary files: $TMPDIR when set and not empty, else /tmp.
std::filesystem::path temp_dir();

}  // namespace ostrel
