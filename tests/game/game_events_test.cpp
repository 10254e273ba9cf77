// The bridge from the installer's emitter to the front end: progress and game-output events, their
// payloads, their standard-output lines and their order; and how floats are written there.
#include "src/game/game_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

#include "src/game/float_text.h"
#include "tests/support/recording_app.h"

namespace ostrel::game {
namespace {

namespace install = mirvane::install;
using testing::RecordingApp;

// Collects printed lines under a mutex, because the printer may be called from several producer
// threads at once. The printer captures this, so a Printed must outlive any emitter given its
// printer.
struct Printed {
  std::mutex mu;
  std::vector<std::string> lines;
  LinePrinter printer() {
    return [this](std::string_view line) {
      std::lock_guard lock(mu);
      lines.emplace_back(line);
    };
  }
};

// plain_f32 writes floats without exponent form: 1e30 spells out every zero, 33.333332 keeps the
// digits that tell it apart from its neighbours, and -0, the infinities and NaN get fixed words.
TEST(FloatText, ShortestPlainDecimal) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    const char* want;
  } cases[] = {
      {4.0f, "4"},           {4.5f, "4.5"},       {1.0f, "1"},
      {100000.0f, "100000"}, {65535.0f, "65535"}, {33.333332f, "33.333332"},
      {12.5f, "12.5"},       {100.0f, "100"},     {0.0f, "0"},
      {-0.0f, "-0"},         {0.1f, "0.1"},       {1e-7f, "0.0000001"},
      {1e30f, "1000000000000000000000000000000"}, {3.4028235e38f, "340282350000000000000000000000000000000"},
      {inf, "inf"},          {-inf, "-inf"},      {std::nanf(""), "NaN"},
      {-2.25f, "-2.25"},     {15.869141f, "15.869141"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_f32(c.value), c.want) << c.want;
}

// Each count yields one event and one line. The event's percentage is the float share widened to
// double, capped at 100, and 0 when the total is 0. The line prints the same float uncapped, so
// 5/4 shows 125.
TEST(ProgressEvent, PayloadAndLineForEachCount) {
  struct Case {
    std::uint64_t current, total;
    const char* kind;
    const char* json;
    const char* line;
  } cases[] = {
      {1, 3, "Asset",
       R"j({"component":"downloading_minecraft_general","current":1,"message":"Asset (1/3)","percentage":33.33333206176758,"total":3,"type":"launcher"})j",
       "Progress: 1/3 - Asset (33.333332%)"},
      {12, 3400, "Library",
       R"j({"component":"downloading_minecraft_general","current":12,"message":"Library (12/3400)","percentage":0.3529411852359772,"total":3400,"type":"launcher"})j",
       "Progress: 12/3400 - Library (0.3529412%)"},
      {3, 3, "Java",
       R"j({"component":"downloading_minecraft_general","current":3,"message":"Java (3/3)","percentage":100.0,"total":3,"type":"launcher"})j",
       "Progress: 3/3 - Java (100%)"},
      {0, 0, "Library",
       R"j({"component":"downloading_minecraft_general","current":0,"message":"Library (0/0)","percentage":0.0,"total":0,"type":"launcher"})j",
       "Progress: 0/0 - Library (0%)"},
      {5, 4, "Custom",  // more than the total: the event says 100, the line the real value
       R"j({"component":"downloading_minecraft_general","current":5,"message":"Custom (5/4)","percentage":100.0,"total":4,"type":"launcher"})j",
       "Progress: 5/4 - Custom (125%)"},
      {1, 8, "Asset",
       R"j({"component":"downloading_minecraft_general","current":1,"message":"Asset (1/8)","percentage":12.5,"total":8,"type":"launcher"})j",
       "Progress: 1/8 - Asset (12.5%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh app and printer for each case, so each case sees exactly one event and one line.
    auto app = std::make_shared<RecordingApp>();
    Printed printed;
    auto events = create_game_event_emitter(app, printed.printer());
    // The path given to the event does not appear in the payload or the line.
    events.emitter->emit(install::MultipleDownloadProgress{"/root/x", c.current, c.total, c.kind});
    auto got = app->received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "minecraft-progress");
    EXPECT_EQ(got[0].json, c.json);
    EXPECT_EQ(printed.lines, std::vector<std::string>{c.line});
  }
}

// Console lines emitted before the gate opens are held back, then delivered in order as logs
// events after whatever the app emitted in the meantime.
TEST(ConsoleEvent, EachLineIsALogsEventAfterTheGateOpens) {
  auto app = std::make_shared<RecordingApp>();
  Printed printed;
  auto events = create_game_event_emitter(app, printed.printer());

  // The game's first lines wait until the launch has announced the game.
  std::thread game([emitter = events.emitter] {
    // The lines include an empty one, characters that JSON must escape, and non-ASCII bytes that
    // pass through unescaped.
    for (const char* line : {"first", "", "quote \" and \\ and \t", "caf\xC3\xA9"}) emitter->emit_console(line);
  });
  // A timing check: the game thread gets 50 ms to emit, and nothing may arrive in that time.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(app->received().empty());
  // The app's own announcement goes out before the gate opens, so it must come first.
  app->emit("minecraft-started", "\"started\"");
  events.gate->open();
  game.join();

  auto got = app->received();
  // The announcement plus the four console lines.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].name, "minecraft-started");
  const char* want[] = {R"({"message":"first","type":"minecraft"})", R"({"message":"","type":"minecraft"})",
                        R"({"message":"quote \" and \\ and \t","type":"minecraft"})",
                        "{\"message\":\"caf\xC3\xA9\",\"type\":\"minecraft\"}"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i + 1].name, "logs");
    EXPECT_EQ(got[i + 1].json, want[i]);
  }
  // Printed lines carry a prefix and the raw text, without JSON escaping.
  EXPECT_EQ(printed.lines, (std::vector<std::string>{"Minecraft: first", "Minecraft: ", "Minecraft: quote \" and \\ and \t",
                                                     "Minecraft: caf\xC3\xA9"}));
}

TEST(Emitter, ListenersAreThereAtOnceAndEventsKeepTheirOrder) {
  auto app = std::make_shared<RecordingApp>();
  Printed printed;
  auto events = create_game_event_emitter(app, printed.printer());
  events.gate->open();
  // Listeners exist as soon as the emitter is created, for multi-file progress and console output
  // but not for single-file progress.
  EXPECT_TRUE(events.emitter->has_listeners(install::EmitterEvent::MultipleDownloadProgress));
  EXPECT_TRUE(events.emitter->has_listeners(install::EmitterEvent::Console));
  EXPECT_FALSE(events.emitter->has_listeners(install::EmitterEvent::SingleDownloadProgress));

  // Two producers at once: each one's events arrive in its own order.
  constexpr std::uint64_t n = 2000;
  // Two producers run at once. Events of different kinds may interleave freely, but each kind must
  // keep its own order.
  std::thread downloads([&] {
    for (std::uint64_t i = 1; i <= n; ++i) events.emitter->emit(install::MultipleDownloadProgress{"p", i, n, "Asset"});
  });
  std::thread game([&] {
    for (std::uint64_t i = 0; i < n; ++i) events.emitter->emit_console("line " + std::to_string(i));
  });
  downloads.join();
  game.join();

  std::uint64_t next_progress = 1, next_line = 0;
  for (const auto& r : app->received()) {
    if (r.name == "minecraft-progress") {
      // The trailing comma keeps "current":1 from matching "current":10 and above.
      EXPECT_NE(r.json.find("\"current\":" + std::to_string(next_progress) + ","), std::string::npos) << r.json;
      ++next_progress;
    } else {
      EXPECT_EQ(r.json, R"({"message":"line )" + std::to_string(next_line) + R"(","type":"minecraft"})");
      ++next_line;
    }
  }
  // Every event of both kinds arrived, none lost and none repeated.
  EXPECT_EQ(next_progress, n + 1);
  EXPECT_EQ(next_line, n);
}

TEST(Emitter, UndecodablePayloadsAndSingleDownloadEventsChangeNothing) {
  auto app = std::make_shared<RecordingApp>();
  Printed printed;
  auto events = create_game_event_emitter(app, printed.printer());
  events.gate->open();
  // Single-file progress has no listener, so it is dropped.
  events.emitter->emit(install::SingleDownloadProgress{"p", 1, 2});
  // Raw payloads that do not decode are dropped: one too short, one with bytes after a valid
  // payload, and one whose message is not valid UTF-8.
  events.emitter->emit(install::EmitterEvent::MultipleDownloadProgress, "short");
  events.emitter->emit(install::EmitterEvent::Console, install::encode_console_payload("x") + "extra");
  events.emitter->emit(install::EmitterEvent::Console, install::encode_console_payload("\xFF"));
  // None of these reaches the app or the printer.
  EXPECT_TRUE(app->received().empty());
  EXPECT_TRUE(printed.lines.empty());
}

}  // namespace
}  // namespace ostrel::game
