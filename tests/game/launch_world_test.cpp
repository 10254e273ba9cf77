// Install and launch end to end against the loopback fake world, as launch_ostrel runs them but
// without a mod loader: the fake game is installed, started and watched, and everything the front
// end and standard output receive is checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "mirvane/json/value.h"
#include "platform/system_info.h"
#include "src/commands/commands.h"
#include "src/game/launch_sequence.h"
#include "src/game/running_game.h"
#include "tests/fakeworld/fakeworld.h"
#include "tests/fakeworld/neoforge_maven.h"
#include "tests/support/recording_app.h"
#include "tests/support/temp_home.h"

namespace ostrel::game {
namespace {

namespace fs = std::filesystem;
using testing::Received;
using testing::RecordingApp;

constexpr const char* kToken = "tok-SECRET-42";

// Sets environment variables (for the fake game, the temporary folder) until it goes away.
class GameEnv {
 public:
  GameEnv(std::initializer_list<std::pair<const char*, std::string>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~GameEnv() {
    for (const auto& [name, old] : saved_) {
      if (old) {
        ::setenv(name, old->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

struct Printed {
  std::mutex mu;
  std::vector<std::string> lines;
  std::vector<std::string> take() {
    std::lock_guard lock(mu);
    return std::exchange(lines, {});
  }
};

std::string message_of(const Received& r) {
  auto v = mirvane::json::parse_value_text(r.json);
  return v && v->is_object() && v->find("message") ? v->find("message")->as_string() : r.json;
}
std::string type_of(const Received& r) {
  auto v = mirvane::json::parse_value_text(r.json);
  return v && v->is_object() && v->find("type") ? v->find("type")->as_string() : "";
}

// Waits until the exit watch has said its last line.
std::vector<Received> until_exited(RecordingApp& app) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    auto got = app.received();
    if (!got.empty() && got.back().name == "logs" &&
        message_of(got.back()) == "[Launcher:Zund] Minecraft process exited")
      return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the game's end was not reported";
  return app.received();
}

// The processes with `pid` (none once it has ended).
std::vector<ProcessInfo> process(int pid) {
  std::vector<ProcessInfo> out;
  for (auto& p : list_processes())
    if (p.pid == pid) out.push_back(std::move(p));
  return out;
}

class LaunchWorld : public ::testing::Test {
 protected:
  LaunchWorld() : tmp_("ostrel-launch-world-") {}

  fs::path launcher() const { return tmp_.path() / "launcher"; }
  fs::path meta() const { return tmp_.path() / "root/meta"; }
  fs::path instance() const { return tmp_.path() / "root/instances/OstrelInstance"; }

  LaunchOptions options() {
    LaunchOptions o;
    o.loader.reset();
    o.endpoints = world_.endpoints();
    o.install.downloads.retry_delay = std::chrono::milliseconds(20);
    o.retry_delay = std::chrono::milliseconds(10);
    o.directories = [this] {
      return Result<layout::OstrelDirectories, std::string>(
          layout::OstrelDirectories::with_root(launcher(), tmp_.path() / "root"));
    };
    o.print = [this](std::string_view line) {
      std::lock_guard lock(printed_.mu);
      printed_.lines.emplace_back(line);
    };
    return o;
  }

  static bridge::UserSettings signed_in() {
    bridge::UserSettings s;
    s.username = "ignored";
    s.allocated_ram = 4;
    s.auth_method = "microsoft";
    s.microsoft_account =
        bridge::MicrosoftAccount{"2535-xuid", 1, "0f3a-uuid", "Alex", kToken, "refresh-secret", "client"};
    return s;
  }

  // The class path the game must see: the admitted libraries in profile order (the natives
  // library's jar is not on it), then the client jar.
  std::string expected_classpath() const {
    const auto native = world_.native_archives().at(0);
    std::string cp;
    for (const auto& f : world_.planned_files()) {
      if (f.kind != fakeworld::FileKind::Library || f.dest == native.dest) continue;
      cp += (meta() / f.dest).string() + ":";
    }
    return cp + (meta() / "versions/1.21.1/1.21.1.jar").string();
  }

  std::vector<std::string> game_argument_lines() const {
    std::vector<std::string> args = {"--username", "Alex", "--version", "1.21.1", "--gameDir", instance().string() + "/",
                                     "--assetsDir", (meta() / "assets").string(), "--assetIndex", "17", "--uuid",
                                     "0f3a-uuid", "--accessToken", "[hidden]", "--clientId", "00000000402b5328",
                                     "--xuid", "2535-xuid", "--userType", "msa", "--versionType", "release"};
    std::vector<std::string> lines;
    for (const auto& a : args) lines.push_back("arg: " + a);
    return lines;
  }

  fakeworld::TempFolder tmp_;
  fakeworld::World world_;
  Printed printed_;
};

TEST_F(LaunchWorld, InstallsStartsAndWatchesTheGameThenASecondLaunchDownloadsNothing) {
  if (fakeworld::fake_game_classes().empty()) GTEST_SKIP() << "javac was not available when the tests were built";
  const auto planned = world_.planned_files();
  const std::uint64_t n = planned.size();

  // First launch: everything installed, the game reports how it was started and ends with 3.
  {
    GameEnv env{{"FAKEWORLD_GAME_REPORT", "1"}, {"FAKEWORLD_GAME_EXIT", "3"}, {"FAKEWORLD_GAME_SLEEP_MS", "1500"}};
    auto app = std::make_shared<RecordingApp>();
    auto launched = launch_minecraft(app, signed_in(), options());
    ASSERT_TRUE(launched) << launched.error();

    // While it runs: recorded, and seen by the process scan with its JVM arguments.
    auto game = running_game(kGameKey);
    ASSERT_NE(game, nullptr);
    const int pid = game->child.pid();
    game.reset();
    std::vector<ProcessInfo> running;
    for (int i = 0; i < 200; ++i) {
      running = process(pid);
      if (!running.empty() && running[0].args.size() > 3) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(running.size(), 1u);
    EXPECT_TRUE(commands::is_minecraft_running(running, host_platform()));
    const auto& argv = running[0].args;
    auto has = [&](const std::string& a) { return std::find(argv.begin(), argv.end(), a) != argv.end(); };
    EXPECT_TRUE(has("-Xmx4G"));
    EXPECT_TRUE(has("-Djava.library.path=" + (meta() / "natives/1.21.1").string()));
    EXPECT_TRUE(has(expected_classpath()));
    EXPECT_TRUE(has("net.minecraft.client.main.Main"));

    const auto got = until_exited(*app);
    EXPECT_EQ(running_game(kGameKey), nullptr);
    EXPECT_FALSE(commands::is_minecraft_running(process(pid), host_platform()));

    // The exact sequence: the launch's lines, one progress event per file (1..N of N), the
    // install's end, "minecraft-started", the game's lines, "minecraft-exited".
    std::vector<std::string> want_logs = {
        "[Launcher:Zund] minecraft Launch function called",
        "[Launcher:Zund] Launch Minecraft found instance " + instance().string(),
        "[Launcher:Zund] Memory GB 4",
        "[Launcher:Zund] Meta Path " + meta().string(),
        "[Launcher:Zund] Instance Path " + instance().string(),
        "[Launcher:Zund] Java Path " + (meta() / "java_versions/default/bin").string(),
        "[Launcher:Zund] Preparing to fetch version manifest and verify Minecraft assets...",
    };
    std::size_t i = 0;
    for (; i < want_logs.size(); ++i) {
      ASSERT_LT(i, got.size());
      EXPECT_EQ(got[i].name, "logs");
      EXPECT_EQ(message_of(got[i]), want_logs[i]);
    }
    for (std::uint64_t k = 1; k <= n; ++k, ++i) {
      ASSERT_LT(i, got.size());
      ASSERT_EQ(got[i].name, "minecraft-progress") << got[i].json;
      EXPECT_NE(got[i].json.find("\"current\":" + std::to_string(k) + ",\"message\":"), std::string::npos) << got[i].json;
      EXPECT_NE(got[i].json.find("\"total\":" + std::to_string(n) + ","), std::string::npos) << got[i].json;
    }
    std::vector<std::pair<std::string, std::string>> rest = {
        {"logs", "[Launcher:Zund] Minecraft installation/verification successful!"},
        {"logs", "[Launcher:Zund] Launching Minecraft process..."},
        {"minecraft-started", "\"started\""},
        {"logs", "[Launcher:Zund] Minecraft started!"},
    };
    std::vector<std::string> game_lines = {"Fake game started"};
    for (const auto& l : game_argument_lines()) game_lines.push_back(l);
    for (const std::string& l : {"classpath: " + expected_classpath(), "cwd: " + instance().string(), std::string("crlf line"),
                                std::string("bad utf8: \xEF\xBF\xBD\xEF\xBF\xBD!"), std::string("Fake game exiting")})
      game_lines.push_back(l);
    for (const auto& l : game_lines) rest.push_back({"logs minecraft", l});
    rest.push_back({"minecraft-exited", "\"exited\""});
    rest.push_back({"logs", "[Launcher:Zund] Minecraft process exited"});
    std::vector<std::pair<std::string, std::string>> seen;
    for (; i < got.size(); ++i) {
      if (got[i].name == "logs") {
        seen.push_back({type_of(got[i]) == "minecraft" ? "logs minecraft" : "logs", message_of(got[i])});
      } else {
        seen.push_back({got[i].name, got[i].json});
      }
    }
    EXPECT_EQ(seen, rest);

    // Standard output: one "Progress: " line per file, one "Minecraft: " line per game line.
    const auto lines = printed_.take();
    ASSERT_EQ(lines.size(), n + game_lines.size());
    for (std::uint64_t k = 0; k < n; ++k)
      EXPECT_EQ(lines[k].rfind("Progress: " + std::to_string(k + 1) + "/" + std::to_string(n) + " - ", 0), 0u) << lines[k];
    for (std::size_t k = 0; k < game_lines.size(); ++k) EXPECT_EQ(lines[n + k], "Minecraft: " + game_lines[k]);

    // The access token is nowhere the player can read.
    for (const auto& r : got) EXPECT_EQ(r.json.find(kToken), std::string::npos) << r.json;
    for (const auto& l : lines) EXPECT_EQ(l.find(kToken), std::string::npos) << l;

    // The native libraries were unpacked; every planned file was fetched once, the native
    // archive once more to unpack it.
    EXPECT_TRUE(fs::is_regular_file(meta() / "natives/1.21.1/liblwjgl64.so"));
    EXPECT_TRUE(fs::is_regular_file(meta() / "natives/1.21.1/META-INF/MANIFEST.MF"));
    const std::string native_url = world_.native_archives().at(0).url;
    for (const auto& f : planned) EXPECT_EQ(world_.requests(f.url), f.url == native_url ? 2u : 1u) << f.url;
  }

  // Second launch: nothing to download; a burst of output is read to its end, in order.
  world_.reset_counts();
  {
    GameEnv env{{"FAKEWORLD_GAME_BURST", "100000"}};
    auto app = std::make_shared<RecordingApp>();
    auto launched = launch_minecraft(app, signed_in(), options());
    ASSERT_TRUE(launched) << launched.error();
    const auto got = until_exited(*app);

    EXPECT_EQ(world_.total_requests(), world_.metadata_urls(host_platform(), false).size());
    std::size_t burst = 0, progress = 0;
    bool exiting = false;
    for (const auto& r : got) {
      if (r.name == "minecraft-progress") ++progress;
      if (r.name != "logs" || type_of(r) != "minecraft") continue;
      const std::string line = message_of(r);
      if (line.rfind("burst ", 0) == 0) {
        EXPECT_FALSE(exiting);
        ASSERT_EQ(line, "burst " + std::to_string(burst)) << "out of order";
        ++burst;
      }
      if (line == "Fake game exiting") exiting = true;
    }
    EXPECT_EQ(progress, 0u);
    EXPECT_EQ(burst, 100000u);
    EXPECT_TRUE(exiting);
    EXPECT_EQ(got[got.size() - 2].name, "minecraft-exited");
  }
}

TEST_F(LaunchWorld, TwoFailedAttemptsThenTheGameStarts) {
  if (fakeworld::fake_game_classes().empty()) GTEST_SKIP() << "javac was not available when the tests were built";
  world_.version_meta().set_fault(fakeworld::World::kManifestPath, fakeworld::Fault::error_status(500), 2);
  auto app = std::make_shared<RecordingApp>();
  bridge::UserSettings s;
  s.username = "${clientid}";  // stays as typed in the game's arguments
  s.allocated_ram = 2;
  s.auth_method = "offline";
  auto launched = launch_minecraft(app, s, options());
  ASSERT_TRUE(launched) << launched.error();
  const auto got = until_exited(*app);

  std::vector<std::string> lines;
  bool username_as_typed = false;
  for (const auto& r : got) {
    if (r.name != "logs") continue;
    if (type_of(r) == "minecraft") {
      username_as_typed |= message_of(r) == "arg: ${clientid}";
      continue;
    }
    lines.push_back(message_of(r));
  }
  const std::string waiting = "[Launcher:Zund] Waiting 3 seconds before retrying...";
  const std::vector<std::string> want = {
      "[Launcher:Zund] Preparing to fetch version manifest and verify Minecraft assets...",
      "[Launcher:Zund][WARN] Install attempt 1 failed: error decoding response body",
      waiting,
      "[Launcher:Zund] Retry attempt 2/3 for installation...",
      "[Launcher:Zund][WARN] Install attempt 2 failed: error decoding response body",
      waiting,
      "[Launcher:Zund] Retry attempt 3/3 for installation...",
      "[Launcher:Zund] Minecraft installation/verification successful!",
      "[Launcher:Zund] Launching Minecraft process...",
      "[Launcher:Zund] Minecraft started!",
      "[Launcher:Zund] Minecraft process exited",
  };
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.end()), want);
  EXPECT_TRUE(username_as_typed);
}

// A runtime whose Java program cannot be started: the install succeeds, the launch logs its
// ERROR line and fails with the system's text; nothing is recorded and no start is announced.
TEST_F(LaunchWorld, AGameThatCannotStartEndsWithTheFailureLine) {
  using RuntimeJava = fakeworld::WorldOptions::RuntimeJava;
  struct Case {
    RuntimeJava java;
    std::string error;
  } cases[] = {
      {RuntimeJava::NotExecutable, "Permission denied (os error 13)"},
      {RuntimeJava::Missing, "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    fakeworld::WorldOptions world_options;
    world_options.runtime_java = c.java;
    fakeworld::World world(world_options);
    const fs::path root = tmp_.path() / ("root-" + std::to_string(static_cast<int>(c.java)));
    LaunchOptions o = options();
    o.endpoints = world.endpoints();
    o.directories = [this, root] {
      return Result<layout::OstrelDirectories, std::string>(layout::OstrelDirectories::with_root(launcher(), root));
    };
    auto app = std::make_shared<RecordingApp>();
    auto launched = launch_minecraft(app, signed_in(), o);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), c.error);
    EXPECT_EQ(running_game(kGameKey), nullptr);

    const auto got = app->received();
    std::vector<std::string> tail;
    for (const auto& r : got) {
      EXPECT_NE(r.name, "minecraft-started");
      if (r.name == "logs") tail.push_back(message_of(r));
    }
    ASSERT_GE(tail.size(), 3u);
    tail.erase(tail.begin(), tail.end() - 3);
    EXPECT_EQ(tail, (std::vector<std::string>{"[Launcher:Zund] Minecraft installation/verification successful!",
                                              "[Launcher:Zund] Launching Minecraft process...",
                                              "[Launcher:Zund][ERROR] Failed to launch: " + c.error}));
  }
}

// A version manifest service that accepts the request and never answers: each install attempt
// ends at the idle limit with "Timeout error", and the sequence gives up after its three
// attempts with the retry lines. (The service answers after 20 s at the latest, so a sequence
// without the limit ends too, late.)
TEST_F(LaunchWorld, SilentManifestServiceEndsInTheRetryLines) {
  world_.version_meta().set_fault(fakeworld::World::kManifestPath, fakeworld::Fault::delay(std::chrono::seconds(20)));
  auto app = std::make_shared<RecordingApp>();
  bridge::UserSettings s;
  s.username = "Player";
  s.auth_method = "offline";
  LaunchOptions o = options();
  o.install.downloads.idle_timeout = std::chrono::milliseconds(300);
  const auto started = std::chrono::steady_clock::now();
  auto launched = launch_minecraft(app, s, o);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error(), "Timeout error");
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(world_.version_meta().requests(fakeworld::World::kManifestPath), 3u);

  std::vector<std::string> lines;
  for (const auto& r : app->received())
    if (r.name == "logs" && type_of(r) == "launcher") lines.push_back(message_of(r));
  const std::string waiting = "[Launcher:Zund] Waiting 3 seconds before retrying...";
  const std::vector<std::string> want = {
      "[Launcher:Zund] Preparing to fetch version manifest and verify Minecraft assets...",
      "[Launcher:Zund][WARN] Install attempt 1 failed: Timeout error",
      waiting,
      "[Launcher:Zund] Retry attempt 2/3 for installation...",
      "[Launcher:Zund][WARN] Install attempt 2 failed: Timeout error",
      waiting,
      "[Launcher:Zund] Retry attempt 3/3 for installation...",
      "[Launcher:Zund][WARN] Install attempt 3 failed: Timeout error",
      "[Launcher:Zund][ERROR] All installation attempts failed. Please check your internet connection and try "
      "again. Last error: Timeout error",
  };
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.end()), want);
}

// launch_ostrel itself, as the front end calls it: the modded game installed from the fake world
// and the fake NeoForge Maven (its processor run), started, its output and its end reported.
TEST(LaunchCommand, InstallsAndStartsTheModdedGame) {
  if (!fakeworld::NeoForgeMaven::java_programs_available() || fakeworld::fake_game_classes().empty())
    GTEST_SKIP() << "javac was not available when the tests were built";
  testing::TempHome home;
  GameEnv env{{"TMPDIR", home.base().string()}};  // the NeoForge installer jar goes there
  fakeworld::World world;
  fakeworld::NeoForgeMaven maven;
  mirvane::Endpoints endpoints = world.endpoints();
  endpoints.neoforge_maven = maven.base_url();
  testing::CallOptions call_options;
  call_options.context.endpoints = endpoints;
  call_options.timeout = std::chrono::seconds(180);
  auto call = testing::call_command(
      "launch_ostrel", R"({"settings":{"username":"Steve","allocatedRam":3,"authMethod":"offline"}})", call_options);
  ASSERT_TRUE(call.answered);
  ASSERT_TRUE(call.ok) << call.text();
  EXPECT_EQ(call.json, "null");

  // The answer comes after "minecraft-started" and "Minecraft started!"; the game's lines and its
  // end follow, the game's lines in order.
  ASSERT_GE(call.events.size(), 2u);
  EXPECT_EQ(call.events[call.events.size() - 2].name, "minecraft-started");
  std::vector<Received> all = call.events;
  all.insert(all.end(), call.after.begin(), call.after.end());
  std::vector<std::string> game_lines, launcher_lines;
  for (const auto& r : all) {
    if (r.name != "logs") continue;
    (type_of(r) == "minecraft" ? game_lines : launcher_lines).push_back(message_of(r));
  }
  ASSERT_GE(game_lines.size(), 3u);
  EXPECT_EQ(game_lines[0], "Fake NeoForge launcher: patched jar present");
  EXPECT_EQ(game_lines[1], "Fake game started");
  EXPECT_NE(std::find(game_lines.begin(), game_lines.end(), "arg: 1.21.1-21.1.215"), game_lines.end());
  EXPECT_NE(std::find(game_lines.begin(), game_lines.end(), "arg: forgeclient"), game_lines.end());
  EXPECT_EQ(game_lines.back(), "Fake game exiting");
  EXPECT_EQ(launcher_lines[2], "[Launcher:Zund] Memory GB 3");
  EXPECT_EQ(launcher_lines.back(), "[Launcher:Zund] Minecraft process exited");
  EXPECT_EQ(all[all.size() - 2].name, "minecraft-exited");
  for (const auto& line : launcher_lines) EXPECT_EQ(line.find("[WARN]"), std::string::npos) << line;

  // Installed under the launcher's root: the client processor ran once, the natives unpacked.
  const fs::path meta = home.launcher_dir() / "meta";
  EXPECT_EQ(fakeworld::read_file(meta / fakeworld::NeoForgeMaven::kRunsLog), "client\n");
  EXPECT_TRUE(fs::is_regular_file(meta / "versions/1.21.1-21.1.215/1.21.1-21.1.215.json"));
  EXPECT_TRUE(fs::is_regular_file(meta / "natives/1.21.1/liblwjgl64.so"));
}

}  // namespace
}  // namespace ostrel::game
