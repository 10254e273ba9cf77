/*
 * Checks the log and progress payloads the bridge builds. Each launcher log call must reach the
 * app as exactly one "logs" event. Its JSON puts message before type and prefixes the text with
 * the launcher tag; every level but Info adds a bracketed level marker, and quotes and newlines
 * come out JSON-escaped. Progress payloads are checked for alphabetical key order and for the
 * percentage produced by modpack_percentage.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/bridge/log_event.h"
#include "tests/support/recording_app.h"

namespace ostrel::bridge {
namespace {

TEST(LogEventTest, TaggedLinesAndMessageFirstPayload) {
  struct Case {
    LogLevel level;
    std::string text;
    std::string payload;
  } cases[] = {
      {LogLevel::Info, "Fetching root dir...", R"({"message":"[Launcher:Zund] Fetching root dir...","type":"launcher"})"},
      {LogLevel::Error, "Failed: x", R"({"message":"[Launcher:Zund][ERROR] Failed: x","type":"launcher"})"},
      {LogLevel::Warn, "careful", R"({"message":"[Launcher:Zund][WARN] careful","type":"launcher"})"},
      {LogLevel::Hint, "try \"this\"\n", R"({"message":"[Launcher:Zund][HINT] try \"this\"\n","type":"launcher"})"},
  };
  for (const Case& c : cases) {
    // A fresh RecordingApp per case, so the size check below sees only this case's event and not
    // earlier ones.
    testing::RecordingApp app;
    emit_launcher_log(app, c.level, c.text);
    auto got = app.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "logs");
    EXPECT_EQ(got[0].json, c.payload);
  }
  EXPECT_EQ(log_event_json("game line", "minecraft"), R"({"message":"game line","type":"minecraft"})");
  EXPECT_EQ(log_event_json(LogEvent{"game line", "minecraft"}), R"({"message":"game line","type":"minecraft"})");
}

TEST(ProgressEventTest, ModpackPercentageIsWorkedOutInSinglePrecision) {
  struct C {
    std::uint64_t current, total;
    std::string json;
  };
  // The percentage is worked out in float and printed at double width, so 1 of 3 prints
  // 33.333335876464844 rather than 33.333333333333336. Whole values keep a decimal point, as in
  // "0.0" and "100.0", and a zero total gives null instead of a division by zero.
  const std::vector<C> cases = {{0, 5, "0.0"},   {1, 3, "33.333335876464844"}, {7, 9, "77.77777862548828"},
                                {10, 120, "8.333333969116211"}, {5, 5, "100.0"}, {0, 0, "null"}};
  for (const auto& c : cases) {
    ProgressEvent p;
    p.percentage = modpack_percentage(c.current, c.total);
    p.message = "m";
    p.component = "downloading";
    // current and total are never set on p, so they print as 0; only the percentage varies between
    // cases.
    EXPECT_EQ(progress_event_json(p), "{\"component\":\"downloading\",\"current\":0,\"message\":\"m\",\"percentage\":" +
                                          c.json + ",\"total\":0}");
  }
}

}  // namespace
}  // namespace ostrel::bridge
