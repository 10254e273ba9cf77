/*
 * Table test for is_minecraft_running. The process name must contain the platform's java
 * executable text, case-sensitively: "Java" fails, while "openjava-x" and, on Linux, "javaw.exe"
 * pass. A single argument must also contain a game keyword in any letter case; the cases use the
 * main class, "--username", a Forge or NeoForge path, or "minecraft". A keyword split over two
 * arguments does not count. Any one matching process is enough.
 */
#include <gtest/gtest.h>

#include "src/commands/commands.h"

namespace ostrel::commands {
namespace {

TEST(IsMinecraftRunningTest, NameAndCommandLineDecide) {
  struct Case {
    const char* what;
    HostPlatform platform;
    std::vector<ProcessInfo> processes;
    bool want;
  } cases[] = {
      {"nothing running", linux_platform(), {}, false},
      {"game main class", linux_platform(), {{1, "java", {"/opt/jre/bin/java", "-Xmx4G", "net.minecraft.client.main.Main"}}}, true},
      {"other java program", linux_platform(), {{1, "java", {"java", "-jar", "server.jar"}}}, false},
      {"keyword in upper case", linux_platform(), {{1, "java", {"java", "--USERNAME", "Steve"}}}, true},
      {"loader name inside a path", linux_platform(), {{1, "java", {"java", "-cp", "/x/NeoForge/libs"}}}, true},
      {"forge in path", linux_platform(), {{1, "java", {"java", "-cp", "/x/Forge/lib.jar"}}}, true},
      {"keyword split over two arguments", linux_platform(), {{1, "java", {"java", "--user", "name"}}}, false},
      {"name test is case-sensitive", linux_platform(), {{1, "Java", {"java", "minecraft"}}}, false},
      {"name only contains the text", linux_platform(), {{1, "openjava-x", {"x", "minecraft"}}}, true},
      {"game-like command line, other program", linux_platform(), {{1, "bash", {"bash", "minecraft.sh"}}}, false},
      {"second process matches",
       linux_platform(),
       {{1, "java", {"java", "-version"}}, {2, "java", {"java", "net.minecraft.Main"}}},
       true},
      {"windows javaw", windows_platform(), {{1, "javaw.exe", {"C:\\jre\\javaw.exe", "--username", "x"}}}, true},
      {"windows java.exe", windows_platform(), {{1, "java.exe", {"java.exe", "Minecraft"}}}, true},
      {"linux name on windows", windows_platform(), {{1, "java", {"java", "minecraft"}}}, false},
      {"windows name on linux still contains java", linux_platform(), {{1, "javaw.exe", {"minecraft"}}}, true},
  };
  // The case's description is streamed into each failure, so a broken row names itself.
  for (const Case& c : cases) EXPECT_EQ(is_minecraft_running(c.processes, c.platform), c.want) << c.what;
}

}  // namespace
}  // namespace ostrel::commands
