// The running-game registry and the exit watch.
#include "src/game/running_game.h"

#include <gtest/gtest.h>

#include "tests/support/recording_app.h"

namespace ostrel::game {
namespace {

using testing::Received;
using testing::RecordingApp;

// Runs the script under /bin/sh -c and wraps the child in a shared GameProcess, so a test can both
// register it and hand it to the exit watch.
std::shared_ptr<GameProcess> start(const std::string& script) {
  SpawnOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", script};
  auto child = spawn_process(o);
  EXPECT_TRUE(child.ok());
  return std::make_shared<GameProcess>(std::move(*child));
}

// Turns each recorded event into its one-line JSON text, in the order received, so a whole
// sequence can be compared with one equality check.
std::vector<std::string> described(const RecordingApp& app) {
  std::vector<std::string> out;
  for (const Received& r : app.received()) out.push_back(testing::describe(r));
  return out;
}

// The exit watch's last two records, in this order, for every ending these tests produce.
const std::string kExited = R"({"event":"minecraft-exited","payload":"exited"})";
const std::string kExitedLine =
    R"({"event":"logs","payload":{"message":"[Launcher:Zund] Minecraft process exited","type":"launcher"}})";

// The registry keeps one entry per key, so registering `second` under the same key replaces
// `first`.
TEST(Registry, ALaterGameReplacesTheEntryAndOnlyItsOwnWatcherRemovesIt) {
  auto first = start("exit 0");
  auto second = start("exit 0");
  register_running_game(kGameKey, first);
  EXPECT_EQ(running_game(kGameKey), first);
  register_running_game(kGameKey, second);
  EXPECT_EQ(running_game(kGameKey), second);
  EXPECT_EQ(first.use_count(), 1);  // the replaced entry was released

  // The first game's watcher ends and leaves the second game's entry alone.
  auto app = std::make_shared<RecordingApp>();
  // The call returns only after the end has been reported, because the events are checked right
  // after it; `first` is no longer registered, so its watcher must not clear the key.
  watch_game_exit({app, first, nullptr});
  EXPECT_EQ(running_game(kGameKey), second);
  EXPECT_EQ(described(*app), (std::vector<std::string>{kExited, kExitedLine}));

  watch_game_exit({std::make_shared<RecordingApp>(), second, nullptr});
  EXPECT_EQ(running_game(kGameKey), nullptr);
  // Once the entry is gone, forgetting it again reports false.
  EXPECT_FALSE(forget_running_game(kGameKey, second));
}

TEST(ExitWatch, ACrashLooksLikeANormalEnd) {
  // A clean exit, a non-zero status and a kill by signal all produce the same two records.
  for (const char* script : {"exit 0", "exit 3", "kill -KILL $$"}) {
    SCOPED_TRACE(script);
    auto game = start(script);
    register_running_game(kGameKey, game);
    auto app = std::make_shared<RecordingApp>();
    auto output_end = std::make_shared<OutputEnd>();
    // Set before the watch starts, so there is no output left to wait for.
    output_end->set();
    watch_game_exit({app, game, output_end});
    EXPECT_EQ(described(*app), (std::vector<std::string>{kExited, kExitedLine}));
    EXPECT_EQ(running_game(kGameKey), nullptr);
  }
}

// Pid 1 is not a child of the test process, so waiting on it fails with ECHILD. The watch logs
// that error first, then still sends both end records and clears the registry.
TEST(ExitWatch, AFailedWaitIsLoggedAndTheEndReportedAnyway) {
  // Not a child of this process: the wait fails.
  auto game = std::make_shared<GameProcess>(ChildProcess(1, UniqueFd(), UniqueFd()));
  register_running_game(kGameKey, game);
  auto app = std::make_shared<RecordingApp>();
  watch_game_exit({app, game, nullptr});
  EXPECT_EQ(described(*app),
            (std::vector<std::string>{
                R"j({"event":"logs","payload":{"message":"[Launcher:Zund][ERROR] Minecraft process exited with error: No child processes (os error 10)","type":"launcher"}})j",
                kExited, kExitedLine}));
  EXPECT_EQ(running_game(kGameKey), nullptr);
}

// With the output end never set, the watch must give up after its 200 ms grace. Taking at least
// 200 ms shows it waited the grace; under 5 s shows it did not wait for the output itself.
TEST(ExitWatch, WaitsForTheLastOutputOnlyUpToItsGrace) {
  auto game = start("exit 0");
  auto app = std::make_shared<RecordingApp>();
  auto output_end = std::make_shared<OutputEnd>();  // never set: something keeps the output open
  const auto began = std::chrono::steady_clock::now();
  watch_game_exit({app, game, output_end, std::chrono::milliseconds(200)});
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_GE(took, std::chrono::milliseconds(200));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(described(*app), (std::vector<std::string>{kExited, kExitedLine}));
}

}  // namespace
}  // namespace ostrel::game
