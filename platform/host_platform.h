// What the launcher needs to know of the operating system it installs and starts the game on.
// The build picks one value; the other stays as plain data so it can be tested everywhere.
#pragma once

#include <string_view>
#include <vector>

namespace ostrel {

struct HostPlatform {
  std::string_view rule_os_name;        // the os name that library and argument rules compare with
  std::string_view rule_arch;           // the architecture text rules compare with
  std::string_view native_classifier;   // the classifier of a library's native-library jar
  std::string_view runtime_key;         // the platform key of the Java runtime listing
  char classpath_separator;             // between class-path entries
  std::string_view java_program;        // the runtime's program that starts the game
  std::vector<std::string_view> game_process_names;  // process-name fragments of a running game, in scan order
};

inline HostPlatform windows_platform() {
  return {"windows", "x86_64", "natives-windows", "windows-x64", ';', "javaw.exe", {"java.exe", "javaw.exe"}};
}

inline HostPlatform linux_platform() {
  return {"linux", "x86_64", "natives-linux", "linux", ':', "java", {"java"}};
}

// The platform this build runs on.
inline HostPlatform host_platform() {
#ifdef _WIN32
  return windows_platform();
#else
  return linux_platform();
#endif
}

}  // namespace ostrel
