// FakeServer: serving, routes, every fault kind, counts and peak concurrency, through libcurl
// (the launcher's own HTTP library), so the faults are seen as the launcher will see them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/fakeworld/fakeworld.h"
#include "tests/fakeworld/release_api.h"
#include "tests/fakeworld/test_fetch.h"

namespace fakeworld {
namespace {

using namespace std::chrono_literals;

// Waits up to `limit` for `ready`; false when it did not come.
bool within(std::chrono::seconds limit, const std::function<bool()>& ready) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::string sample(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += char('a' + i % 26);
  return s;
}

TEST(FakeServer, ServesBytesFilesAndRoutesAndCountsThem) {
  FakeServer server;
  EXPECT_EQ(server.base_url(), "http://127.0.0.1:" + std::to_string(server.port()));
  server.serve("/a.txt", "alpha", "text/plain");
  TempFolder folder;
  write_file(folder.path() / "b.bin", sample(300000));
  server.serve_file("/dir/b.bin", folder.path() / "b.bin");
  server.route("POST", "/token", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("{\"got\":\"" + req.body + "\"}", "application/json");
  });
  server.route("GET", "/api/*", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.path, "text/plain");
  });

  EXPECT_EQ(fetch(server.url("/a.txt")).body, "alpha");
  EXPECT_EQ(fetch(server.url("/a.txt")).body, "alpha");
  EXPECT_EQ(fetch(server.url("/dir/b.bin")).body, sample(300000));
  EXPECT_EQ(fetch(server.url("/token"), 0, "x=1").body, "{\"got\":\"x=1\"}");
  EXPECT_EQ(fetch(server.url("/api/v1/thing?q=2")).body, "/api/v1/thing");
  Fetched missing = fetch(server.url("/nothing"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_NE(missing.body.find("404 Not Found"), std::string::npos);

  EXPECT_EQ(server.requests("/a.txt"), 2u);
  EXPECT_EQ(server.requests("/api/v1/thing"), 1u);
  EXPECT_EQ(server.requests("/nothing"), 1u);
  EXPECT_EQ(server.total_requests(), 6u);
  server.reset_counts();
  EXPECT_EQ(server.total_requests(), 0u);
  EXPECT_TRUE(server.request_counts().empty());
}

// Each fault as a client sees it: libcurl's result code, status and body.
TEST(FakeServer, FaultsAsTheClientSeesThem) {
  const std::string body = sample(100000);
  const std::string raw_head = "HTTP/1.1 203 Non-Authoritative Information\r\nContent-Length: 100000\r\n\r\n";
  struct Case {
    const char* name;
    Fault fault;
    CURLcode code;
    long status;
    bool body_intact;
  };
  const std::vector<Case> cases = {
      {"status 404", Fault::error_status(404), CURLE_OK, 404, false},
      {"status 503", Fault::error_status(503), CURLE_OK, 503, false},
      {"stall forever", Fault::stall(), CURLE_OPERATION_TIMEDOUT, 200, false},
      {"stall then serve", Fault::stall(100ms), CURLE_OK, 200, true},
      {"delay then serve", Fault::delay(100ms), CURLE_OK, 200, true},
      {"drop before answering", Fault::drop(), CURLE_GOT_NOTHING, 0, false},
      {"drop mid body", Fault::drop_after(1000), CURLE_PARTIAL_FILE, 200, false},
      {"corrupt", Fault::corrupt(), CURLE_OK, 200, false},
      {"raw head", Fault::raw_head(raw_head), CURLE_OK, 203, true},
      {"raw head, body cut", Fault::raw_head_then_close(raw_head, 1000), CURLE_PARTIAL_FILE, 203, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    server.serve("/f", body);
    server.set_fault("/f", c.fault);
    Fetched f = fetch(server.url("/f"), 1500);
    EXPECT_EQ(f.code, c.code) << curl_easy_strerror(f.code);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.body == body, c.body_intact);
    if (c.fault.kind == Fault::Kind::Status) {
      EXPECT_NE(f.body.find("<html>"), std::string::npos);
    }
    if (c.fault.kind == Fault::Kind::Corrupt) {
      ASSERT_EQ(f.body.size(), body.size());
      std::size_t differing = 0;
      for (std::size_t i = 0; i < body.size(); ++i) differing += f.body[i] != body[i];
      EXPECT_EQ(differing, 1u);
      EXPECT_NE(f.body[body.size() / 2], body[body.size() / 2]);
    }
    if ((c.fault.kind == Fault::Kind::Drop || c.fault.kind == Fault::Kind::RawHead) && c.fault.bytes) {
      EXPECT_EQ(f.body, body.substr(0, 1000));
    }
    if (c.fault.kind == Fault::Kind::Stall && c.fault.duration.count() == 0) {
      EXPECT_LT(f.seconds, 3.0);
    }
    EXPECT_EQ(server.requests("/f"), 1u);
  }
}

// An endless body: the normal body over and over, chunked or under a declared length it never
// reaches, until the client leaves (here after 1 MiB).
TEST(FakeServer, EndlessBodiesRepeatTheBodyUntilTheClientLeaves) {
  const std::string body = sample(1000);
  struct Case {
    const char* name;
    Fault fault;
    std::string content_length;  // the header's value; empty: absent
  };
  const std::vector<Case> cases = {
      {"chunked", Fault::endless(), ""},
      {"declared 1 TiB", Fault::endless_declaring(std::size_t{1} << 40), "1099511627776"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    server.serve("/f", body);
    server.set_fault("/f", c.fault);
    struct Seen {
      std::string head;
      std::string body;
    } seen;
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, server.url("/f").c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
      static_cast<Seen*>(out)->head.append(p, s * n);
      return s * n;
    });
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &seen);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) -> size_t {
      auto* got = static_cast<Seen*>(out);
      if (got->body.size() >= (std::size_t{1} << 20)) return 0;  // leave
      got->body.append(p, s * n);
      return s * n;
    });
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &seen);
    CURLcode code = curl_easy_perform(h);
    curl_easy_cleanup(h);
    EXPECT_EQ(code, CURLE_WRITE_ERROR) << curl_easy_strerror(code);
    ASSERT_GE(seen.body.size(), std::size_t{1} << 20);
    for (std::size_t at = 0; at + body.size() <= seen.body.size(); at += body.size())
      ASSERT_EQ(seen.body.compare(at, body.size(), body), 0) << "at " << at;
    const std::string declared = "Content-Length: " + c.content_length + "\r\n";
    EXPECT_EQ(seen.head.find("Content-Length") != std::string::npos, !c.content_length.empty());
    if (!c.content_length.empty()) {
      EXPECT_NE(seen.head.find(declared), std::string::npos) << seen.head;
    }
  }
}

// Used as a proxy (outside-proxy, the window tests' outside world), the server takes a tunnel
// request ("CONNECT host:port") and a request for an absolute address by their targets. The
// client hands the host name to the proxy and looks nothing up itself.
TEST(FakeServer, TakesAProxysRequestsByTheirTargets) {
  FakeServer proxy;
  proxy.route("CONNECT", "*", [](const httplib::Request&, httplib::Response& res) { res.status = 403; });
  proxy.route("GET", "*", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 403;
    res.set_content("refused " + req.path, "text/plain");
  });
  struct Seen {
    CURLcode code;
    long status = 0;
    long tunnel_status = 0;
    std::string body;
  };
  auto through_proxy = [&](const std::string& url) {
    Seen seen;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.base_url().c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
      static_cast<std::string*>(out)->append(p, s * n);
      return s * n;
    });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &seen.body);
    seen.code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &seen.status);
    curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &seen.tunnel_status);
    curl_easy_cleanup(c);
    return seen;
  };
  Seen tunnel = through_proxy("https://avatars.example.invalid/avatar/Steve");
  EXPECT_NE(tunnel.code, CURLE_OK);
  EXPECT_EQ(tunnel.tunnel_status, 403);
  Seen plain = through_proxy("http://avatars.example.invalid/avatar/Steve");
  EXPECT_EQ(plain.code, CURLE_OK) << curl_easy_strerror(plain.code);
  EXPECT_EQ(plain.status, 403);
  EXPECT_EQ(plain.body, "refused http://avatars.example.invalid/avatar/Steve");
  EXPECT_EQ(proxy.request_counts(), (std::map<std::string, std::size_t>{
                                        {"avatars.example.invalid:443", 1},
                                        {"http://avatars.example.invalid/avatar/Steve", 1},
                                    }));
}

TEST(FakeServer, FailFirstKThenServeCountsPerPathUnderAPrefix) {
  FakeServer server;
  server.serve("/lib/a.jar", "A");
  server.serve("/lib/b.jar", "B");
  server.serve("/other", "O");
  server.set_fault("/lib/", Fault::error_status(500), 2);
  for (const char* path : {"/lib/a.jar", "/lib/b.jar"}) {
    EXPECT_EQ(fetch(server.url(path)).status, 500);
    EXPECT_EQ(fetch(server.url(path)).status, 500);
    EXPECT_EQ(fetch(server.url(path)).status, 200);
    EXPECT_EQ(fetch(server.url(path)).status, 200);
  }
  EXPECT_EQ(fetch(server.url("/other")).body, "O");

  // An exact pattern wins over the prefix; clearing restores the normal answers.
  server.set_fault("/lib/a.jar", Fault::error_status(403));
  EXPECT_EQ(fetch(server.url("/lib/a.jar")).status, 403);
  server.clear_faults();
  EXPECT_EQ(fetch(server.url("/lib/a.jar")).body, "A");
  EXPECT_EQ(server.requests("/lib/a.jar"), 6u);
}

// A held request gets nothing until the test opens the gate, then its normal answer; with a
// count, later requests pass at once.
TEST(FakeServer, HeldRequestsWaitForTheGate) {
  FakeServer server;
  server.serve("/f", "data");
  auto gate = std::make_shared<Gate>();
  server.set_fault("/f", Fault::hold(gate), 1);
  Fetched held;
  std::atomic<bool> answered{false};
  std::thread client([&] {
    held = fetch(server.url("/f"), 20000);
    answered = true;
  });
  const bool arrived = gate->wait_for_arrivals(1, 20s);
  const std::string second = fetch(server.url("/f")).body;  // the second request is not held
  const bool early = answered;
  gate->open();
  client.join();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(second, "data");
  EXPECT_FALSE(early) << "answered before the gate opened";
  EXPECT_EQ(held.status, 200);
  EXPECT_EQ(held.body, "data");
  EXPECT_EQ(gate->arrivals(), 1u);
}

TEST(FakeServer, StalledAnswersEndWhenTheServerStops) {
  auto server = std::make_unique<FakeServer>();
  server->serve("/f", "data");
  server->set_fault("/f", Fault::stall());
  std::thread client([url = server->url("/f")] { fetch(url, 20000); });
  EXPECT_TRUE(within(10s, [&] { return server->traffic().in_flight() > 0; }))
      << "the request did not arrive within 10 s";
  EXPECT_EQ(server->traffic().in_flight(), 1u);
  auto start = std::chrono::steady_clock::now();
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  client.join();
}

// A burst of 30 connections (beyond cpp-httplib's own listen backlog of 5) is taken at once: all
// 30 answers are under way together.
TEST(FakeServer, PeakConcurrencyCountsAnswersUnderWayAcrossSharedServers) {
  auto traffic = std::make_shared<Traffic>();
  FakeServer one(traffic), two(traffic);
  one.serve("/slow", "x");
  two.serve("/slow", "y");
  one.set_fault("/slow", Fault::stall(1000ms));
  two.set_fault("/slow", Fault::stall(1000ms));
  std::vector<std::thread> clients;
  std::atomic<int> served{0};
  for (int i = 0; i < 30; ++i) {
    clients.emplace_back([&, i] { served += fetch((i % 2 ? one : two).url("/slow"), 20000).status == 200; });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(served, 30);
  EXPECT_EQ(traffic->total(), 30u);
  EXPECT_EQ(traffic->peak_in_flight(), 30u);
  EXPECT_EQ(traffic->in_flight(), 0u);
  EXPECT_EQ(one.total_requests() + two.total_requests(), 30u);

  // Sequential requests never overlap.
  one.reset_counts();
  one.clear_faults();
  for (int i = 0; i < 5; ++i) fetch(one.url("/slow"));
  EXPECT_EQ(traffic->peak_in_flight(), 1u);
}

// A fake that records its requests must stop serving before that record goes, and its teardown
// must end while clients keep asking: requests that arrive meanwhile are answered or refused, and
// once the fake is gone none is answered (no server thread outlives it). A request recorded into
// freed memory shows only under the address sanitizer.
TEST(ReleaseApi, TeardownWhileClientsKeepAskingEndsAndLeavesNothingServing) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto api = std::make_unique<ReleaseApi>();
    // A release of this round only, so that no other server that gets the port later passes for it.
    const std::string tag = "teardown-" + std::to_string(getpid()) + "-" + std::to_string(round);
    api->set_latest("a", "b", release_json(tag, {}));
    const std::string url = api->base_url() + "/repos/a/b/releases/latest";
    std::atomic<bool> done{false};
    std::atomic<bool> gone{false};
    std::atomic<int> answered{0}, asked_after{0}, answered_after{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 4; ++i) {
      clients.emplace_back([&] {
        while (!done) {
          const bool after = gone;
          const bool ours = fetch(url, 2000).body.find(tag) != std::string::npos;
          answered += ours;
          asked_after += after;
          answered_after += after && ours;
        }
      });
    }
    if (!within(10s, [&] { return answered >= 4; })) ADD_FAILURE() << "the fake answered " << answered << " requests in 10 s";

    auto teardown = std::async(std::launch::async, [&] {
      api.reset();
      gone = true;
    });
    if (teardown.wait_for(10s) != std::future_status::ready) {
      ADD_FAILURE() << "the teardown still runs after 10 s while clients keep asking";
      done = true;  // the clients stop: a teardown that waits for them ends now
      if (teardown.wait_for(10s) != std::future_status::ready) {
        std::fprintf(stderr, "the teardown still runs after the clients stopped: giving up\n");
        std::_Exit(1);
      }
    }
    EXPECT_TRUE(within(10s, [&] { return asked_after >= 8; })) << "the clients could not ask after the teardown";
    done = true;
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered_after, 0) << "answered after the teardown, of " << asked_after;
  }
}

}  // namespace
}  // namespace fakeworld
