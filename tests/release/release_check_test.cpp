// The launcher release check against the fake release API: the request it sends, its answers
// and its failure texts.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "mirvane/release/check.h"
#include "tests/fakeworld/release_api.h"

namespace {

using namespace mirvane::release;
using fakeworld::ReleaseApi;
using fakeworld::release_json;

// Each test owns a fresh fake, and the fake records every request it receives.
class ReleaseCheckTest : public ::testing::Test {
 protected:
  ReleaseApi api;

  // Owner and name are fixed to the launcher's repository; only the current version and token
  // vary.
  ReleaseQuery query(std::string current, std::optional<std::string> token = std::nullopt) {
    return ReleaseQuery{std::move(current), "ostrel", "ostrel-launcher", std::move(token)};
  }
  // The compact answer, "null", or "failed: {cause}".
  std::string answer(const ReleaseQuery& q) {
    // The result is an error, or an optional release: empty when there is nothing newer.
    auto r = check_launcher_update(api.base_url(), q);
    if (!r) return "failed: " + r.error().display();
    return *r ? write_release(**r) : "null";
  }
};

// Only a strictly newer tag is answered. "1.0" against "1.0.0" is equal, so null. "V1.0" reads as
// 0.0 because "V1" is not a number, so it is older than 0.1. "1.2.3-beta" reads as 1.2.0, which is
// below 1.2.1.
TEST_F(ReleaseCheckTest, AnswersOnlyANewerRelease) {
  struct C {
    std::string tag, current;
    bool newer;
  };
  const std::vector<C> cases = {
      {"v0.8.4", "0.8.3", true},   {"v0.8.3", "0.8.3", false}, {"0.8.3", "v0.8.3", false},  {"vv0.9", "0.8.3", true},
      {"1.0", "1.0.0", false},     {"V1.0", "0.1", false},     {"release-2.0", "1.0", false}, {"0.8.10", "v0.8.9", true},
      {"1.2.3-beta", "1.2.1", false},
  };
  for (const auto& c : cases) {
    api.set_latest("ostrel", "ostrel-launcher", release_json(c.tag, {{"setup.exe", "https://d/setup.exe", 42}}));
    // release_json's defaults give the name "Release {tag}", the body and the publish time. The
    // written form keeps the record's field order.
    const std::string expected =
        "{\"tag_name\":\"" + c.tag + "\",\"name\":\"Release " + c.tag +
        "\",\"body\":\"Fixes and new things.\",\"published_at\":\"2024-11-02T10:00:00Z\",\"assets\":[{\"name\":\"setup.exe\","
        "\"browser_download_url\":\"https://d/setup.exe\",\"size\":42}]}";
    EXPECT_EQ(answer(query(c.current)), c.newer ? expected : "null") << c.tag << " vs " << c.current;
  }
  // No body member, and no assets: body null, assets [].
  api.set_latest("ostrel", "ostrel-launcher", release_json("2.0", {}, std::nullopt, "Two"));
  EXPECT_EQ(answer(query("1.0")),
            R"({"tag_name":"2.0","name":"Two","body":null,"published_at":"2024-11-02T10:00:00Z","assets":[]})");
}

TEST_F(ReleaseCheckTest, RequestHeadersAndAddress) {
  api.set_latest("ostrel", "ostrel-launcher", release_json("0.1", {}));
  EXPECT_EQ(answer(query("0.1")), "null");
  EXPECT_EQ(answer(query("0.1", "s3cret")), "null");
  // An empty token is still sent, as an authorization header with nothing after the scheme word
  // (see below).
  EXPECT_EQ(answer(query("0.1", "")), "null");
  auto seen = api.requests();
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& s : seen) {
    EXPECT_EQ(s.target, "/repos/ostrel/ostrel-launcher/releases/latest");
    EXPECT_EQ(s.header("user-agent"), "Ostrel-Launcher");
    // The request never asks for a compressed answer.
    EXPECT_EQ(s.headers.count("accept-encoding"), 0u);
  }
  EXPECT_EQ(seen[0].headers.count("authorization"), 0u);
  EXPECT_EQ(seen[1].header("authorization"), "token s3cret");
  ASSERT_EQ(seen[2].headers.count("authorization"), 1u);  // the scheme word alone (the server trims the blank)
  EXPECT_EQ(seen[2].header("authorization")->substr(0, 5), "token");

  // Owner and name travel as path segments, percent-encoded.
  EXPECT_EQ(*latest_release_url("https://api", "my org", "a/b?c#d%"),
            "https://api/repos/my%20org/a%2Fb%3Fc%23d%25/releases/latest");
  // Letters, digits and "-_.~" pass through unescaped.
  EXPECT_EQ(*latest_release_url("https://api", "Ost-rel_1.~", "x"), "https://api/repos/Ost-rel_1.~/x/releases/latest");
  // The fake is keyed by the encoded segments, so a release comes back only if the request path
  // carried them encoded.
  api.set_latest("my%20org", "a%2Fb", release_json("1.0", {}));
  auto r = check_launcher_update(api.base_url(), ReleaseQuery{"0.1", "my org", "a/b", std::nullopt});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_TRUE(r->has_value());
  EXPECT_EQ(api.requests().back().target, "/repos/my%20org/a%2Fb/releases/latest");
}

TEST_F(ReleaseCheckTest, RefusedBeforeAnyRequest) {
  struct C {
    std::string owner, name;
    std::optional<std::string> token;
    std::string cause;
  };
  const std::vector<C> cases = {
      {"", "n", std::nullopt, "invalid repository owner ``"},
      {".", "n", std::nullopt, "invalid repository owner `.`"},
      {"o", "..", std::nullopt, "invalid repository name `..`"},
      {"o", "", std::nullopt, "invalid repository name ``"},
      {"o", "n", std::string("abc\r\nX-Evil: 1"), "invalid access token: it contains a control character"},
      {"o", "n", std::string("abc\x7f"), "invalid access token: it contains a control character"},
  };
  for (const auto& c : cases) {
    auto r = check_launcher_update(api.base_url(), ReleaseQuery{"1.0", c.owner, c.name, c.token});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.cause);
  }
  // Every refusal happened before sending: the fake recorded nothing.
  EXPECT_TRUE(api.requests().empty());
}

// A status outside success gives "HTTP {code} {reason}", and 599 has no standard reason. A 200
// body that is not a release gives the decoding text, and so does one that is RELEASE_BODY_LIMIT +
// 1 bytes long.
TEST_F(ReleaseCheckTest, FailureCauses) {
  struct C {
    int status;
    std::string body;
    std::string cause;
  };
  const std::vector<C> cases = {
      {404, "{\"message\":\"Not Found\"}", "Failed to fetch GitHub release: HTTP 404 Not Found"},
      {403, "{\"message\":\"rate limited\"}", "Failed to fetch GitHub release: HTTP 403 Forbidden"},
      {500, "<html>oops</html>", "Failed to fetch GitHub release: HTTP 500 Internal Server Error"},
      {599, "", "Failed to fetch GitHub release: HTTP 599 <unknown status code>"},
      {200, "<html>not json</html>", "error decoding response body"},
      {200, R"({"tag_name":"9","name":null,"published_at":"p","assets":[]})", "error decoding response body"},
      {200, R"({"tag_name":"9","name":"n","published_at":"p","assets":[{"name":"a","browser_download_url":"u","size":-1}]})",
       "error decoding response body"},
      {200, std::string(RELEASE_BODY_LIMIT + 1, ' '), "error decoding response body"},
  };
  for (const auto& c : cases) {
    api.set_latest("ostrel", "ostrel-launcher", c.body, c.status);
    EXPECT_EQ(answer(query("1.0")), "failed: " + c.cause) << c.status;
  }
  // A body just under the limit is read.
  std::string padded = release_json("2.0", {});
  // The release JSON is padded with newlines to exactly RELEASE_BODY_LIMIT bytes. JSON allows
  // trailing whitespace, so the body is still read: the limit is inclusive.
  padded += std::string(RELEASE_BODY_LIMIT - padded.size(), '\n');
  api.set_latest("ostrel", "ostrel-launcher", padded);
  EXPECT_EQ(answer(query("1.0")).substr(0, 20), "{\"tag_name\":\"2.0\",\"n");

  std::string dead;
  {
    ReleaseApi gone;
    // The fake is destroyed at the end of this block, so its address has no listener when the
    // check runs.
    dead = gone.base_url();
  }
  auto r = check_launcher_update(dead, query("1.0"));
  ASSERT_FALSE(r);
  // A failed send names the full URL it tried.
  EXPECT_EQ(r.error().display(),
            "error sending request for url (" + dead + "/repos/ostrel/ostrel-launcher/releases/latest)");
}

}  // namespace

namespace {

// A release API that stops answering ends the check after the default idle limit of 10 seconds,
// with the HTTP client's text: no head at all is an unsendable request, a reply that stops inside
// its body a body that cannot be read. Both run at once.
TEST(ReleaseCheckIdleLimit, SilentApiEndsTheCheckAfterTenSeconds) {
  const std::string path = "/repos/ostrel/ostrel-launcher/releases/latest";
  struct Case {
    fakeworld::Fault fault;
    bool head_sent;
  };
  // The hour-long delay holds back the whole reply, so no head arrives. The stall sends the head
  // and then stops inside the body.
  const Case cases[] = {{fakeworld::Fault::delay(std::chrono::hours(1)), false}, {fakeworld::Fault::stall(), true}};
  std::vector<std::unique_ptr<ReleaseApi>> apis;
  std::vector<std::future<std::string>> runs;
  const auto started = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    apis.push_back(std::make_unique<ReleaseApi>());
    apis.back()->set_latest("ostrel", "ostrel-launcher", release_json("2.0", {}));
    apis.back()->server().set_fault(path, c.fault);
    // The lambda captures the address by value, so the worker thread never reads the apis vector
    // while later iterations grow it.
    runs.push_back(std::async(std::launch::async, [base = apis.back()->base_url()]() -> std::string {
      auto r = check_launcher_update(base, ReleaseQuery{"1.0", "ostrel", "ostrel-launcher", std::nullopt});
      return r ? "answered" : r.error().display();
    }));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Both cases share one start time, so the 20 s deadline bounds the whole test rather than each
    // case.
    if (runs[i].wait_until(started + std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "case " << i << " still waits after 20 s";
      apis[i].reset();  // stopping the fake ends the request
      runs[i].wait();
      continue;
    }
    const std::string text = runs[i].get();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(text, cases[i].head_sent ? "error decoding response body"
                                       : "error sending request for url (" + apis[i]->base_url() + path + ")");
    // The window of 10 to 14 s allows for scheduling slack around the 10-second idle limit,
    // measured from the shared start.
    EXPECT_GE(took, std::chrono::seconds(10)) << i;
    EXPECT_LT(took, std::chrono::seconds(14)) << i;
  }
}

}  // namespace
