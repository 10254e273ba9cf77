#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "src/bridge/runtime.h"
#include "tests/support/recording_app.h"
#include "tests/support/temp_home.h"

namespace ostrel::bridge {
namespace {

// Bodies may block for a long time; the runtime must still start every task. Each task here
// waits until all of them are running at once, which no fixed small pool could manage.
TEST(RuntimeTest, GrowsSoThatBlockedTasksCannotStarveOthers) {
  constexpr int kTasks = 48;
  std::mutex mu;
  std::condition_variable cv;
  int arrived = 0;
  std::atomic<int> released{0};
  for (int i = 0; i < kTasks; ++i) {
    spawn([&] {
      std::unique_lock lock(mu);
      ++arrived;
      cv.notify_all();
      if (cv.wait_for(lock, std::chrono::seconds(20), [&] { return arrived == kTasks; })) ++released;
    });
  }
  ASSERT_TRUE(wait_runtime_idle(std::chrono::seconds(30)));
  EXPECT_EQ(released.load(), kTasks);
  EXPECT_TRUE(runtime_started());
}

TEST(RuntimeTest, ThrowingTaskDoesNotStopLaterTasksAndIdleWaitSeesThemAll) {
  std::atomic<int> done{0};
  spawn([] { throw std::runtime_error("boom"); });
  for (int i = 0; i < 5; ++i) {
    spawn([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // A task may start more tasks; idle means those are finished too.
      spawn([&] { ++done; });
      ++done;
    });
  }
  ASSERT_TRUE(wait_runtime_idle(std::chrono::seconds(10)));
  EXPECT_EQ(done.load(), 10);
}

// Nothing of the runtime exists until a command needs it; is_minecraft_running, answered on the
// calling thread, does not create it. Runs in a fresh process so earlier tests cannot interfere.
TEST(RuntimeDeathTest, CreatedByTheFirstTaskCommandOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::TempHome home;
        int code = 0;
        if (runtime_started()) code |= 1;
        testing::call_command("is_minecraft_running", "{}");
        if (runtime_started()) code |= 2;
        if (!testing::call_command("get_system_ram", "{}").ok) code |= 4;
        if (!runtime_started()) code |= 8;
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ostrel::bridge
