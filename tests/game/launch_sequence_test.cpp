// The launch sequence without a game: its log lines, the memory rule, the identity choice, the
// loader choice, the install attempts and their texts, against services that cannot be reached.
#include "src/game/launch_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/game/float_text.h"
#include "mirvane/loader/select.h"
#include "tests/support/recording_app.h"
#include "tests/support/temp_home.h"

namespace ostrel::game {
namespace {

namespace install = mirvane::install;
using testing::RecordingApp;

// Every service on a port where nothing listens.
mirvane::Endpoints closed_ports() {
  // Starts from the defaults and sends each listed service to port 1 on loopback, so every request
  // fails without leaving the machine.
  mirvane::Endpoints e = mirvane::Endpoints::defaults();
  for (std::string* s : {&e.version_meta, &e.launcher_meta, &e.assets, &e.neoforge_maven, &e.forge_maven,
                         &e.fabric_meta, &e.quilt_meta, &e.microsoft_login, &e.xbox_user_auth, &e.xsts,
                         &e.game_services, &e.modpack, &e.release_api})
    *s = "http://127.0.0.1:1";
  return e;
}

// A 10 ms pause between attempts keeps the retries fast, and the standard-output lines are
// discarded.
LaunchOptions quick_options() {
  LaunchOptions o = standard_launch_options(closed_ports());
  o.retry_delay = std::chrono::milliseconds(10);
  o.print = [](std::string_view) {};
  return o;
}

bridge::UserSettings offline(float ram) {
  bridge::UserSettings s;
  s.username = "Steve";
  s.allocated_ram = ram;
  s.auth_method = "offline";
  return s;
}

// The messages of the "logs" events, in order.
std::vector<std::string> log_lines(const RecordingApp& app) {
  std::vector<std::string> out;
  for (const auto& r : app.received()) {
    if (r.name != "logs") continue;
    // A payload that does not parse, or that has no message, is kept as raw JSON so the mismatch
    // is visible.
    auto v = mirvane::json::parse_value_text(r.json);
    out.push_back(v && v->find("message") ? v->find("message")->as_string() : r.json);
  }
  return out;
}

// memory_gigabytes raises anything below 1, including 0, negatives and NaN, to 1. heap_size
// truncates to whole gigabytes and caps at 65535. For example, 4.5 logs "4.5" with a heap of 4,
// and 100000 logs as is with a heap of 65535.
TEST(Memory, TheLineAndTheHeapSize) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float ram;
    const char* line;
    std::uint16_t heap;
  } cases[] = {
      {4.0f, "4", 4},           {4.5f, "4.5", 4},          {0.5f, "1", 1},      {0.0f, "1", 1},
      {-3.0f, "1", 1},          {100000.0f, "100000", 65535}, {inf, "inf", 65535}, {std::nanf(""), "1", 1},
      {65535.9f, "65535.9", 65535}, {65534.9f, "65534.9", 65534}, {1.75f, "1.75", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const float m = memory_gigabytes(c.ram);
    EXPECT_EQ(plain_f32(m), c.line);
    EXPECT_EQ(heap_size(m), (install::Memory{install::Memory::Gigabytes{c.heap}}));
  }
}

TEST(Memory, TheSequenceLogsIt) {
  testing::TempHome home;
  auto app = std::make_shared<RecordingApp>();
  LaunchOptions o = quick_options();
  // One attempt is enough to reach the memory line and ends the launch quickly.
  o.attempts = 1;
  ASSERT_FALSE(launch_minecraft(app, offline(4.5f), o));
  const auto lines = log_lines(*app);
  ASSERT_GE(lines.size(), 3u);
  // The memory line is the third log line.
  EXPECT_EQ(lines[2], "[Launcher:Zund] Memory GB 4.5");
}

TEST(Identity, MicrosoftOnlyWithTheExactNameAndAnAccount) {
  bridge::MicrosoftAccount account{"xuid-1", 99, "uuid-1", "Alex", "token-1", "refresh-1", "client-1"};
  const install::AuthMethod ms{install::AuthMethod::Microsoft{"Alex", "xuid-1", "uuid-1", "token-1"}};
  const install::AuthMethod off{install::AuthMethod::Offline{"Steve", std::nullopt}};
  struct Case {
    const char* method;
    bool with_account;
    const install::AuthMethod& want;
  } cases[] = {
      {"microsoft", true, ms},   {"microsoft", false, off}, {"Microsoft", true, off},
      {"MICROSOFT", true, off},  {"offline", true, off},    {"", false, off},
      {"microsoft ", true, off},
  };
  for (const Case& c : cases) {
    bridge::UserSettings s = offline(4);
    s.auth_method = c.method;
    if (c.with_account) s.microsoft_account = account;
    EXPECT_EQ(choose_identity(s), c.want) << '"' << c.method << '"' << (c.with_account ? " with account" : "");
  }
}

// Loader names match in any case and the version passes through unchanged. An unknown name fails
// with a message that quotes it verbatim.
TEST(Loader, NeoForgeByAnyCaseUnknownNamesFail) {
  for (const char* name : {"neoforge", "NeoForge", "NEOFORGE"}) {
    auto loader = mirvane::loader::select_mod_loader(name, "21.1.215");
    ASSERT_TRUE(loader) << name;
    EXPECT_EQ((*loader)->version(), "21.1.215");
  }
  auto unknown = mirvane::loader::select_mod_loader("NeoForged", "1");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Unsupported mod loader: NeoForged");
}

// The default three attempts each fail at the manifest. Each failure is followed by the hint, the
// wait and retry lines come only between attempts, and a final error closes the sequence.
TEST(Sequence, ThreeFailedAttemptsOverTheNetworkGiveEveryLineInOrder) {
  testing::TempHome home;
  const std::string launcher = home.launcher_dir().string();
  auto app = std::make_shared<RecordingApp>();
  const auto began = std::chrono::steady_clock::now();
  auto r = launch_minecraft(app, offline(4), quick_options());
  const auto took = std::chrono::steady_clock::now() - began;

  // The error names the manifest address on the closed port.
  const std::string error = "error sending request for url (http://127.0.0.1:1/mc/game/version_manifest_v2.json)";
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), error);
  const std::string hint = "[Launcher:Zund][HINT] This looks like a network issue. Please check your internet connection.";
  const std::string waiting = "[Launcher:Zund] Waiting 3 seconds before retrying...";
  const std::vector<std::string> want = {
      "[Launcher:Zund] minecraft Launch function called",
      "[Launcher:Zund] Launch Minecraft found instance " + launcher + "/instances/OstrelInstance",
      "[Launcher:Zund] Memory GB 4",
      "[Launcher:Zund] Meta Path " + launcher + "/meta",
      "[Launcher:Zund] Instance Path " + launcher + "/instances/OstrelInstance",
      "[Launcher:Zund] Java Path " + launcher + "/meta/java_versions/default/bin",
      "[Launcher:Zund] Preparing to fetch version manifest and verify Minecraft assets...",
      "[Launcher:Zund][WARN] Install attempt 1 failed: " + error,
      hint,
      waiting,
      "[Launcher:Zund] Retry attempt 2/3 for installation...",
      "[Launcher:Zund][WARN] Install attempt 2 failed: " + error,
      hint,
      waiting,
      "[Launcher:Zund] Retry attempt 3/3 for installation...",
      "[Launcher:Zund][WARN] Install attempt 3 failed: " + error,
      hint,
      "[Launcher:Zund][ERROR] All installation attempts failed. Please check your internet connection and try again. "
      "Last error: " +
          error,
  };
  EXPECT_EQ(log_lines(*app), want);
  for (const auto& r : app->received()) EXPECT_EQ(r.name, "logs");
  EXPECT_LT(took, std::chrono::seconds(5));  // the pause is the parameter, not 3 s
  // The instance's saves folder is made before the install starts, so it exists even though every
  // attempt failed.
  EXPECT_TRUE(std::filesystem::is_directory(home.launcher_dir() / "instances/OstrelInstance/saves"));
}

// A folder under /proc cannot be made, so the launch stops after its first log line and emits
// nothing else.
TEST(Sequence, AFolderThatCannotBeMadeEndsItAfterTheFirstLine) {
  auto app = std::make_shared<RecordingApp>();
  LaunchOptions o = quick_options();
  o.directories = [] {
    return Result<layout::OstrelDirectories, std::string>(
        layout::OstrelDirectories::with_root("/proc/ostrel-launcher", "/proc/ostrel-launcher"));
  };
  auto r = launch_minecraft(app, offline(4), o);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_EQ(log_lines(*app), std::vector<std::string>{"[Launcher:Zund] minecraft Launch function called"});
  EXPECT_EQ(app->received().size(), 1u);
}

TEST(Sequence, TheAccessTokenNeverReachesALine) {
  testing::TempHome home;
  auto app = std::make_shared<RecordingApp>();
  LaunchOptions o = quick_options();
  o.attempts = 1;
  bridge::UserSettings s = offline(2);
  s.auth_method = "microsoft";
  // A token that an error text might echo: the service address itself.
  s.microsoft_account = bridge::MicrosoftAccount{"x", 1, "u", "Alex", "127.0.0.1:1", "r", "c"};
  auto r = launch_minecraft(app, s, o);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "error sending request for url (http://[hidden]/mc/game/version_manifest_v2.json)");
  for (const auto& line : log_lines(*app)) EXPECT_EQ(line.find("127.0.0.1:1"), std::string::npos) << line;
  // With one attempt, seven preamble lines come first, and the warning is the eighth.
  EXPECT_EQ(log_lines(*app)[7],
            "[Launcher:Zund][WARN] Install attempt 1 failed: error sending request for url "
            "(http://[hidden]/mc/game/version_manifest_v2.json)");
}

}  // namespace
}  // namespace ostrel::game
