// check_launcher_update_command through the launcher's command handler against the fake
// release API: arguments, answers and rejection texts.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/fakeworld/release_api.h"
#include "tests/support/recording_app.h"

namespace {

using fakeworld::ReleaseApi;

// Each test gets its own fake release API, and call() points the command's context at it.
class ReleaseCommandTest : public ::testing::Test {
 protected:
  ReleaseApi api;

  std::string call(const std::string& args) {
    ostrel::testing::CallOptions options;
    options.context.endpoints.release_api = api.base_url();
    // The arguments go in as the JSON text a front end would send, so parsing them is part of what
    // is tested.
    auto r = ostrel::testing::call_command("check_launcher_update_command", args, options);
    // A successful or refused check emits no events.
    EXPECT_TRUE(r.events.empty());
    // The outcome and its content are folded into one string, so one comparison checks both, e.g.
    // "ok null" or "rejected {text}".
    return (r.ok ? "ok " : "rejected ") + (r.ok ? r.json : r.text());
  }
};

TEST_F(ReleaseCommandTest, Answers) {
  // The fake answers this owner and name with a release tagged v0.8.4 that has one 123-byte asset.
  api.set_latest("ostrel", "ostrel-launcher",
                 fakeworld::release_json("v0.8.4", {{"Ostrel_0.8.4_x64-setup.exe", "https://d/Ostrel_0.8.4_x64-setup.exe", 123}}));
  // A null token is sent as no token: the first request below has no authorization header.
  EXPECT_EQ(call(R"({"currentVersion":"0.8.3","repoOwner":"ostrel","repoName":"ostrel-launcher","token":null})"),
            R"(ok {"tag_name":"v0.8.4","name":"Release v0.8.4","body":"Fixes and new things.","published_at":"2024-11-02T10:00:00Z","assets":[{"name":"Ostrel_0.8.4_x64-setup.exe","browser_download_url":"https://d/Ostrel_0.8.4_x64-setup.exe","size":123}]})");
  // The current version equals the tag, so there is no newer release and the answer is JSON null.
  EXPECT_EQ(call(R"({"currentVersion":"0.8.4","repoOwner":"ostrel","repoName":"ostrel-launcher"})"), "ok null");
  EXPECT_EQ(call(R"({"currentVersion":"0.8.3","repoOwner":"ostrel","repoName":"ostrel-launcher","token":"t0k"})").substr(0, 15),
            "ok {\"tag_name\":");
  // Each call sends exactly one request, so the three calls leave three recorded requests in call
  // order.
  auto seen = api.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].headers.count("authorization"), 0u);
  EXPECT_EQ(seen[1].headers.count("authorization"), 0u);
  // The token travels with the "token " scheme word.
  EXPECT_EQ(seen[2].header("authorization"), "token t0k");
  EXPECT_EQ(seen[2].header("user-agent"), "Ostrel-Launcher");
}

TEST_F(ReleaseCommandTest, Rejections) {
  // The fake holds no release for nobody/nothing, so it answers 404. The check's cause is wrapped
  // in the command's "Failed to check for updates: " prefix.
  EXPECT_EQ(call(R"({"currentVersion":"0.8.3","repoOwner":"nobody","repoName":"nothing"})"),
            "rejected Failed to check for updates: Failed to fetch GitHub release: HTTP 404 Not Found");
  // A null name cannot be read as a release record, so a 200 answer still fails to decode.
  api.set_latest("ostrel", "ostrel-launcher", R"({"tag_name":"v1","name":null,"published_at":"p","assets":[]})");
  EXPECT_EQ(call(R"({"currentVersion":"0.8.3","repoOwner":"ostrel","repoName":"ostrel-launcher"})"),
            "rejected Failed to check for updates: error decoding response body");
  // The owner ".." is refused by the release check itself, before any request, with the same
  // prefix.
  EXPECT_EQ(call(R"({"currentVersion":"0.8.3","repoOwner":"..","repoName":"ostrel-launcher"})"),
            "rejected Failed to check for updates: invalid repository owner `..`");
  // Arguments are read before anything is sent.
  EXPECT_EQ(call(R"({"currentVersion":"0.8.3","repoName":"ostrel-launcher"})"),
            "rejected invalid args `repoOwner` for command `check_launcher_update_command`: command "
            "check_launcher_update_command missing required key repoOwner");
  // A token must be a string or null; the integer 5 fails while the arguments are read.
  EXPECT_EQ(call(R"({"currentVersion":"0.8.3","repoOwner":"ostrel","repoName":"ostrel-launcher","token":5})"),
            "rejected invalid args `token` for command `check_launcher_update_command`: invalid type: integer `5`, "
            "expected a string");
  // Only the 404 call and the undecodable-body call reached the API. The ".." owner, the missing
  // key and the wrong token type were all refused before sending.
  EXPECT_EQ(api.requests().size(), 2u);
}

// Each call asks the release API its own context names, also while another call runs.
TEST(ReleaseCommandContext, EachCallUsesTheAddressItCarries) {
  // Both fakes serve the same owner and name, so only the address each call carries decides which
  // version comes back.
  ReleaseApi first, second;
  first.set_latest("o", "n", fakeworld::release_json("v2.0.0", {}));
  second.set_latest("o", "n", fakeworld::release_json("v3.0.0", {}));
  auto ask = [](const ReleaseApi& api) {
    ostrel::testing::CallOptions options;
    options.context.endpoints.release_api = api.base_url();
    return ostrel::testing::call_command("check_launcher_update_command",
                                         R"({"currentVersion":"1.0.0","repoOwner":"o","repoName":"n"})", options)
        .json.substr(0, 24);
  };
  std::string from_first;
  // The first call runs on another thread at the same time as the second; an address shared
  // between calls would give both calls the same tag.
  std::thread other([&] { from_first = ask(first); });
  const std::string from_second = ask(second);
  other.join();
  EXPECT_EQ(from_first, R"({"tag_name":"v2.0.0","na)");
  EXPECT_EQ(from_second, R"({"tag_name":"v3.0.0","na)");
  // Each fake saw exactly one request, so neither call went to the other's address.
  EXPECT_EQ(first.requests().size(), 1u);
  EXPECT_EQ(second.requests().size(), 1u);
}

}  // namespace
