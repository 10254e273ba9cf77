// The modpack commands through the launcher's command handler, headless, against the fake
// content server: the events and log lines the front end receives and the answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mirvane/modpack/manifest.h"
#include "platform/fs.h"
#include "tests/fakeworld/content_server.h"
#include "tests/fakeworld/fixtures.h"
#include "tests/support/recording_app.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using fakeworld::ContentServer;
using ostrel::testing::CallOptions;
using ostrel::testing::CallResult;

std::string log_json(const std::string& message) {
  return R"({"message":")" + message + R"(","type":"launcher"})";
}

class ModpackCommandsTest : public ::testing::Test {
 protected:
  ostrel::testing::TempHome home;
  ContentServer server;

  // Every call carries these; the content server's address is the fake's.
  CallOptions options;

  void SetUp() override { point_at(server.base_url()); }

  void point_at(const std::string& base) { options.context.endpoints.modpack = base; }
  CallResult call_command(const std::string& name, const std::string& args) {
    return ostrel::testing::call_command(name, args, options);
  }
  fs::path root() const { return home.launcher_dir(); }
  fs::path instance() const { return root() / "instances" / "OstrelInstance"; }
  fs::path local_copy() const { return root() / "meta" / "manifest.json"; }

  // "ok VALUE" or "rejected VALUE", the value as JSON.
  static std::string answer(const CallResult& r) { return (r.ok ? "ok " : "rejected ") + r.json; }
};

TEST_F(ModpackCommandsTest, UpdateVerifyAndCheck) {
  // A first check stores the server's manifest and offers an update.
  EXPECT_EQ(answer(call_command("check_manifest_update", "{}")), "ok true");
  EXPECT_TRUE(fs::is_regular_file(local_copy()));
  EXPECT_EQ(answer(call_command("check_manifest_update", "{}")), "ok true");  // files still missing
  EXPECT_EQ(answer(call_command("verify_modpack", "{}")), "ok false");

  fakeworld::ContentPack pack = server.pack();
  fakeworld::PackFile missing;
  missing.path = "mods/missing.jar";
  missing.directory = "mods";
  missing.bytes = "not on the server";
  missing.unserved = true;
  pack.files.insert(pack.files.begin(), missing);
  server.publish(pack);
  fakeworld::write_file(instance() / "mods" / "old.jar", "untracked");

  // A file the server answers with 404: the update is refused with the file and its cause, after
  // the rest of the work.
  CallResult r = call_command("update_modpack", "{}");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text(),
            "Failed to launch modpack: 1 of 10 files could not be downloaded: mods/missing.jar (Download failed with "
            "status code: 404 Not Found)");
  std::vector<std::string> logs, progress;
  for (const auto& e : r.events) {
    ASSERT_TRUE(e.name == "logs" || e.name == "minecraft-progress") << e.name;
    (e.name == "logs" ? logs : progress).push_back(e.json);
  }
  EXPECT_EQ(logs, (std::vector<std::string>{log_json("[Launcher:Zund] Scanning mods for untracked files..."),
                                            log_json("[Launcher:Zund] Removing untracked file: mods\\\\old.jar"),
                                            log_json("[Launcher:Zund][ERROR] Failed to download mods/missing.jar: "
                                                     "Download failed with status code: 404 Not Found")}));
  // Ten managed entries: the first, the tenth (also the last) and the closing payload.
  EXPECT_EQ(progress, (std::vector<std::string>{
                          R"j({"component":"downloading","current":0,"message":"Preparing modpack update...","percentage":0.0,"total":10})j",
                          R"j({"component":"downloading","current":10,"message":"Processing files... (10/10)","percentage":100.0,"total":10})j",
                          R"j({"component":"launch","current":10,"message":"Download complete","percentage":100.0,"total":10})j"}));
  EXPECT_TRUE(r.after.empty());
  EXPECT_EQ(server.file_requests("mods/missing.jar"), 3u);
  EXPECT_FALSE(fs::exists(instance() / "mods" / "old.jar"));
  EXPECT_EQ(*ostrel::read_file(local_copy()),
            mirvane::modpack::serialize_manifest(*mirvane::modpack::deserialize_manifest(server.manifest_text())));

  // One file is still missing: not verified, and an update is still offered.
  EXPECT_EQ(answer(call_command("verify_modpack", "{}")), "ok false");
  EXPECT_EQ(answer(call_command("check_manifest_update", "{}")), "ok true");

  // Once the server has it, the next update fetches only that file.
  pack.files.front().unserved = false;
  server.publish(pack);
  server.server().reset_counts();
  EXPECT_EQ(answer(call_command("update_modpack", "{}")), "ok null");
  EXPECT_EQ(server.server().total_requests(), 2u);  // the manifest and the one file
  EXPECT_EQ(answer(call_command("verify_modpack", "{}")), "ok true");
  EXPECT_EQ(answer(call_command("check_manifest_update", "{}")), "ok false");

  // A changed byte and an emptied file are found by verification only (the check looks for
  // missing files), and the next update fetches both again.
  fakeworld::write_file(instance() / "emotes" / "wave.json", "{\"name\":\"wavE\",\"author\":\"fake\"}\n");
  fakeworld::write_file(instance() / "mods" / "iris-1.0.jar", "");
  EXPECT_EQ(answer(call_command("verify_modpack", "{}")), "ok false");
  EXPECT_EQ(answer(call_command("check_manifest_update", "{}")), "ok false");
  server.server().reset_counts();
  EXPECT_EQ(answer(call_command("update_modpack", "{}")), "ok null");
  EXPECT_EQ(server.server().request_counts(),
            (std::map<std::string, std::size_t>{{"/files/emotes/wave.json", 1}, {"/files/mods/iris-1.0.jar", 1}, {"/manifest.json", 1}}));
  EXPECT_EQ(answer(call_command("verify_modpack", "{}")), "ok true");
}

TEST_F(ModpackCommandsTest, Failures) {
  std::string dead;
  {
    ContentServer gone;
    dead = gone.base_url();
  }
  point_at(dead);
  CallResult r = call_command("update_modpack", "{}");
  EXPECT_EQ(r.text(), "Failed to launch modpack: error sending request for url (" + dead + "/manifest.json)");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.events.empty());
  // check_manifest_update rejects with the JSON value false, and logs nothing.
  r = call_command("check_manifest_update", "{}");
  EXPECT_EQ(answer(r), "rejected false");
  EXPECT_TRUE(r.events.empty());

  point_at(server.base_url());
  server.serve_manifest("<html>Bad Gateway</html>", 502);
  EXPECT_EQ(call_command("update_modpack", "{}").text(), "Failed to launch modpack: expected value at line 1 column 1");
  EXPECT_EQ(answer(call_command("check_manifest_update", "{}")), "rejected false");

  // verify_modpack rejects with the bare text.
  fakeworld::write_file(local_copy(), "{\"version\":\"1\",\"files\":7}");
  r = call_command("verify_modpack", "{}");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text(), "invalid type: integer `7`, expected a sequence at line 1 column 24");
}

}  // namespace
