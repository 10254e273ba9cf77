#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ostrel::bridge
