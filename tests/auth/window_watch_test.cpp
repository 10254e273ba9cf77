#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include "mirvane/auth/window_watch.h"

namespace mirvane::auth {
namespace {

using namespace std::chrono_literals;

const std::string kMarker = "login.live.com/oauth20_desktop.srf";
const std::string kRedirect = "https://login.live.com/oauth20_desktop.srf";
const Secret kState("AAECAwQFBgcICQoLDA0ODw");

// A window whose address and visibility follow a script, one step per read; it records calls.
class ScriptedWindow : public SignInWindow {
 public:
  std::deque<std::optional<std::string>> addresses;  // the last one stays
  std::deque<bool> visibility = {true};              // the last one stays
  std::function<void()> on_visible_query;
  int closes = 0, address_reads = 0, visible_queries = 0;

  std::optional<Secret> address() override {
    ++address_reads;
    auto a = addresses.front();
    if (addresses.size() > 1) addresses.pop_front();
    if (!a) return std::nullopt;
    return Secret(*a);
  }
  bool visible() override {
    ++visible_queries;
    if (on_visible_query) on_visible_query();
    bool v = visibility.front();
    if (visibility.size() > 1) visibility.pop_front();
    return v;
  }
  void close() override { ++closes; }
};

// A fake monotonic clock that the pauses advance.
struct FakeTime {
  std::chrono::steady_clock::time_point t{};
  WatchTiming timing(std::chrono::milliseconds poll = 100ms, std::chrono::nanoseconds limit = 300s) {
    WatchTiming w;
    w.poll = poll;
    w.limit = limit;
    w.now = [this] { return t; };
    w.sleep = [this](std::chrono::milliseconds d) { t += d; };
    return w;
  }
};

TEST(WatcherTest, StoresTheCodeWithTheRightStateThenClosesTheWindow) {
  ScriptedWindow w;
  w.addresses = {"https://login.live.com/oauth20_authorize.srf?client_id=x",
                 std::nullopt,  // a failed read goes on to the visibility test
                 kRedirect + "?code=M.FORGED&state=someone-else",
                 kRedirect + "?code=M.C5_BAY.2&state=" + kState.reveal()};
  AuthResultSlot slot;
  FakeTime time;
  watch_sign_in_window(w, slot, kState, kMarker, time.timing());
  auto r = slot.take_copy();
  ASSERT_TRUE(r && r->ok);
  EXPECT_EQ(r->code.reveal(), "M.C5_BAY.2");
  EXPECT_EQ(w.closes, 1);
  EXPECT_EQ(w.address_reads, 4);
  EXPECT_EQ(w.visible_queries, 3);
  EXPECT_EQ(time.t.time_since_epoch(), 300ms);
}

TEST(WatcherTest, ErrorsCountOnlyAtTheRedirectAddress) {
  ScriptedWindow w;
  w.addresses = {"https://login.live.com/ppsecure/post.srf?error=interaction_required",
                 kRedirect + "?lc=1033",
                 kRedirect + "?error=access_denied&error_description=The+user+has+denied"};
  AuthResultSlot slot;
  FakeTime time;
  watch_sign_in_window(w, slot, kState, kMarker, time.timing());
  auto r = slot.take_copy();
  ASSERT_TRUE(r && !r->ok);
  EXPECT_EQ(r->error, "Microsoft authentication error: access_denied");
  EXPECT_EQ(w.closes, 1);
}

TEST(WatcherTest, EndsWithoutAResultWhenTheWindowGoesOrTheCommandGaveUp) {
  {
    ScriptedWindow w;
    w.addresses = {"https://login.live.com/oauth20_authorize.srf"};
    w.visibility = {true, true, false};
    AuthResultSlot slot;
    FakeTime time;
    watch_sign_in_window(w, slot, kState, kMarker, time.timing());
    EXPECT_FALSE(slot.take_copy().has_value());
    EXPECT_EQ(w.closes, 0);
    EXPECT_EQ(w.visible_queries, 3);
  }
  {
    ScriptedWindow w;
    w.addresses = {"https://login.live.com/oauth20_authorize.srf"};
    AuthResultSlot slot;
    EXPECT_FALSE(slot.abandon().has_value());
    FakeTime time;
    watch_sign_in_window(w, slot, kState, kMarker, time.timing());
    EXPECT_EQ(w.address_reads, 1);
    EXPECT_FALSE(slot.store({true, Secret("late"), {}}));  // nobody would read it
  }
}

TEST(AwaitTest, DeliversTheStoredResult) {
  for (bool ok : {true, false}) {
    ScriptedWindow w;
    AuthResultSlot slot;
    int passes = 0;
    w.on_visible_query = [&] {
      if (++passes == 3) slot.store(ok ? SignInResult{true, Secret("M.C9"), {}} : SignInResult{false, {}, "E"});
    };
    FakeTime time;
    auto r = await_sign_in_result(w, slot, time.timing());
    ASSERT_EQ(r.ok(), ok);
    EXPECT_EQ(ok ? r->reveal() : r.error().display(), ok ? "M.C9" : "E");
    EXPECT_EQ(w.closes, 0);  // the watcher closes the window, not the command
  }
}

// Exactly 300 seconds is not over the limit; the first pass beyond it is.
TEST(AwaitTest, TimeLimitBoundary) {
  ScriptedWindow w;
  AuthResultSlot slot;
  FakeTime time;
  auto r = await_sign_in_result(w, slot, time.timing(100ms, 300s));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "Authentication timeout");
  EXPECT_EQ(time.t.time_since_epoch(), 300100ms);
  EXPECT_EQ(w.visible_queries, 3001);  // passes at 0 ... 300.0 s looked at the window
  EXPECT_EQ(w.closes, 1);
  EXPECT_TRUE(slot.abandoned());
}

TEST(AwaitTest, ClosedWindow) {
  ScriptedWindow w;
  w.visibility = {true, false};
  AuthResultSlot slot;
  FakeTime time;
  auto r = await_sign_in_result(w, slot, time.timing());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "Authentication window was closed");
  EXPECT_EQ(w.closes, 0);
}

// The watcher stores its result and the window closes between the command's look at the slot and
// its question about the window: the result is still delivered.
TEST(AwaitTest, ResultStoredJustBeforeTheWindowIsSeenClosed) {
  ScriptedWindow w;
  w.visibility = {false};
  AuthResultSlot slot;
  w.on_visible_query = [&] { slot.store({true, Secret("M.RACE"), {}}); };
  FakeTime time;
  auto r = await_sign_in_result(w, slot, time.timing());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->reveal(), "M.RACE");
}

// Both loops on real threads with short waits: the watcher finds the code that the window
// reaches after a while, and the command returns it.
TEST(AwaitTest, WatcherAndCommandTogether) {
  struct LiveWindow : SignInWindow {
    std::atomic<int> reads{0};
    std::atomic<bool> closed{false};
    std::optional<Secret> address() override {
      if (closed) return std::nullopt;
      return Secret(++reads < 5 ? std::string("https://login.live.com/oauth20_authorize.srf")
                                : kRedirect + "?code=M.LIVE&state=" + kState.reveal());
    }
    bool visible() override { return !closed; }
    void close() override { closed = true; }
  } window;
  AuthResultSlot slot;
  WatchTiming timing;
  timing.poll = 2ms;
  timing.limit = 5s;
  std::thread watcher([&] { watch_sign_in_window(window, slot, kState, kMarker, timing); });
  auto r = await_sign_in_result(window, slot, timing);
  watcher.join();
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_EQ(r->reveal(), "M.LIVE");
  EXPECT_TRUE(window.closed);
}

}  // namespace
}  // namespace mirvane::auth
