// The download engine against a loopback server: order of results and progress, the in-flight
// limit, retries, stalls, broken bodies, status and connection failures, odd header lines, the
// size / SHA-1 / CRC-32 checks, and ending a run early. Waits and limits are shortened.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mirvane/net/download.h"
#include "mirvane/net/file_sink.h"
#include "tests/fakeworld/fake_server.h"
#include "tests/net/loopback.h"

namespace {

namespace fs = std::filesystem;
using mirvane::net::DownloadCallbacks;
using mirvane::net::DownloadResult;
using mirvane::net::DownloadSpec;
using mirvane::net::EngineOptions;
using namespace std::chrono_literals;

// Hashes the bytes with OpenSSL's one-shot EVP_Digest and writes each digest byte as two lowercase
// hex digits, so a 20-byte SHA-1 becomes 40 characters. The tests compare this with the engine's
// texts and pass it in as the expected sum.
std::string sha1_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha1(), nullptr);
  std::string out;
  // Holds two hex digits plus the NUL that snprintf always writes.
  char two[3];
  for (unsigned i = 0; i < len; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    out += two;
  }
  return out;
}

// zlib's crc32 seeded with 0 gives the plain CRC-32 of the whole buffer. The cast narrows zlib's
// uLong, which may be wider than 32 bits.
std::uint32_t crc32_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Reads in binary mode so the bytes compare exactly with what the server sent.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders first, so a target can be seeded before the engine has made its
// folder.
void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Every file below `dir`, relative, sorted.
std::set<std::string> files_in(const fs::path& dir) {
  // A missing folder gives an empty set, so tests can assert that nothing was left even when the
  // engine never created the folder.
  std::set<std::string> out;
  if (!fs::exists(dir)) return out;
  // Only regular files count, so an empty folder left behind passes; folders are checked
  // separately with fs::exists.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
  return out;
}

// Turns a result into one string so that a failed EXPECT_EQ prints the engine's error text.
std::string text(const DownloadResult& r) { return r.ok() ? "ok" : r.error().display(); }

class DownloadEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and different tests out of each other's
    // folders; remove_all clears what an aborted earlier run may have left.
    dir_ = fs::temp_directory_path() /
           ("ostrel-download-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Short waits: 3 attempts 20 ms apart, a 2 s idle limit (the stall tests shorten it).
  static EngineOptions quick() {
    // Starts from the game_install preset, whose max_in_flight of 10 is checked at the end of the
    // concurrency test.
    EngineOptions o = EngineOptions::game_install();
    o.retry_delay = 20ms;
    o.idle_timeout = 2s;
    return o;
  }

  // Points at the fixture's loopback server and places the target under the test's own folder;
  // sums and size stay unset.
  DownloadSpec spec(const std::string& path, const std::string& dest) {
    DownloadSpec s;
    s.url = server_.url(path);
    s.dest = dir_ / dest;
    return s;
  }

  nettest::Loopback server_;
  fs::path dir_;
};

// Task 0 is held for 500 ms while the other five finish, so on_file_done sees it last, while
// on_result and the returned vector keep task order.
TEST_F(DownloadEngine, ResultsInTaskOrderProgressInCompletionOrder) {
  // The first task finishes last.
  server_.server().Get(R"(/slow/(\d))", [&](const httplib::Request& req, httplib::Response& res) {
    // Held in a local so it lasts for the whole handler.
    auto counted = server_.count(req.path);
    int i = std::stoi(req.matches[1]);
    // Only task 0 pauses, so with a limit of 10 the other five run beside it and complete first.
    if (i == 0) server_.pause(500ms);
    res.set_content("body of " + std::to_string(i), "application/octet-stream");
  });
  std::vector<DownloadSpec> specs;
  for (int i = 0; i < 6; ++i) specs.push_back(spec("/slow/" + std::to_string(i), "lib/" + std::to_string(i) + ".jar"));

  std::vector<std::size_t> done_order, result_order;
  std::vector<std::uint64_t> counts;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> last_chunk(6);
  DownloadCallbacks cb;
  // d.done is a running count of finished files, so counts must read 1 to 6 whichever file
  // finished; d.total is the number of tasks.
  cb.on_file_done = [&](const mirvane::net::FileDone& d) {
    done_order.push_back(d.index);
    counts.push_back(d.done);
    EXPECT_EQ(d.total, 6u);
    EXPECT_TRUE(fs::exists(d.spec.dest));  // in place before it is reported
  };
  // Overwritten on each report, so it keeps the last one per file. With a declared length, "body
  // of 3" should end as received 9 and content_length 9.
  cb.on_chunk = [&](const mirvane::net::ChunkProgress& c) { last_chunk[c.index] = {c.received, c.content_length}; };
  // Returning true lets the run go on; the test FalseFromOnResultEndsTheRun shows false ending it.
  cb.on_result = [&](std::size_t index, const DownloadResult&) {
    result_order.push_back(index);
    return true;
  };
  EngineOptions options = quick();
  auto results = mirvane::net::run_downloads(specs, options, cb);

  ASSERT_EQ(results.size(), 6u);
  for (const auto& r : results) EXPECT_EQ(text(r), "ok");
  EXPECT_EQ(result_order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(done_order.size(), 6u);
  // The last completion must be the paused task 0, and the set of six distinct indices shows each
  // file was reported exactly once.
  EXPECT_EQ(done_order.back(), 0u);
  EXPECT_EQ(std::set<std::size_t>(done_order.begin(), done_order.end()).size(), 6u);
  EXPECT_EQ(counts, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
  for (int i = 0; i < 6; ++i) {
    std::string body = "body of " + std::to_string(i);
    EXPECT_EQ(read(specs[i].dest), body);
    EXPECT_EQ(last_chunk[i].first, body.size());
    EXPECT_EQ(last_chunk[i].second, body.size());
  }
  // Exactly six files under the folder means every temporary file was renamed away or removed.
  EXPECT_EQ(files_in(dir_).size(), 6u);  // no temporary file left
}

TEST_F(DownloadEngine, PeakConcurrencyReachesButNeverPassesTheLimit) {
  server_.server().Get(R"(/obj/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    // Every object is counted under the single key "/obj", so requests and peak cover all tasks of
    // a case.
    auto counted = server_.count("/obj");
    // The 60 ms hold keeps requests overlapping, so the engine's parallelism shows in the server's
    // peak.
    server_.pause(60ms);
    res.set_content(req.path, "application/octet-stream");
  });
  struct Case {
    std::size_t limit;
    int files;
  };
  // A limit of 3 with 12 files, 10 with 40, and 1 with 4, which must run strictly one at a time.
  for (Case c : {Case{3, 12}, Case{10, 40}, Case{1, 4}}) {
    EngineOptions options = quick();
    options.max_in_flight = c.limit;
    std::vector<DownloadSpec> specs;
    for (int i = 0; i < c.files; ++i)
      specs.push_back(spec("/obj/" + std::to_string(i), "peak" + std::to_string(c.limit) + "/" + std::to_string(i)));
    // Request counts add up across cases, so the case compares a difference; reset_peak drops the
    // previous case's peak.
    int before = server_.requests("/obj");
    server_.reset_peak();
    auto results = mirvane::net::run_downloads(specs, options);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(c.files));
    for (const auto& r : results) EXPECT_EQ(text(r), "ok");
    // One request per file: with no failures, nothing is retried.
    EXPECT_EQ(server_.requests("/obj") - before, c.files);
    EXPECT_LE(server_.peak(), static_cast<int>(c.limit)) << c.limit;
    // Only the limit-10 case also requires the peak to reach the limit exactly.
    if (c.limit == 10) {
      EXPECT_EQ(server_.peak(), 10);
    }
  }
  // The two presets differ only where checked here: 10 for a game install, 50 for a modpack sync.
  EXPECT_EQ(EngineOptions::game_install().max_in_flight, 10u);
  EXPECT_EQ(EngineOptions::modpack_sync().max_in_flight, 50u);
}

TEST_F(DownloadEngine, FailuresAreRetriedAfterTheDelay) {
  std::atomic<int> calls{0};
  server_.server().Get("/flaky", [&](const httplib::Request& req, httplib::Response& res) {
    auto counted = server_.count(req.path);
    // The count is atomic because the handler runs on the server's threads. The first two calls
    // answer 500 with no body, and the third succeeds.
    if (++calls <= 2) {
      res.status = 500;
      return;
    }
    res.set_content("finally", "application/octet-stream");
  });
  EngineOptions options = quick();
  // Two retries 150 ms apart must take at least 300 ms, which the check below can measure; the
  // quick 20 ms delay would be too small.
  options.retry_delay = 150ms;
  auto started = std::chrono::steady_clock::now();
  auto r = mirvane::net::download_file(spec("/flaky", "flaky.bin"), options);
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(text(r), "ok");
  // Two failed attempts plus the successful one.
  EXPECT_EQ(server_.requests("/flaky"), 3);
  EXPECT_GE(took, 300ms);
  EXPECT_EQ(read(dir_ / "flaky.bin"), "finally");
}

// Each failing kind: three attempts, the last one's text, and no file or folder left behind.
TEST_F(DownloadEngine, FailuresAfterThreeAttempts) {
  // A 404 with an HTML body; that body must not land on disk.
  server_.server().Get("/missing", [&](const httplib::Request& req, httplib::Response& res) {
    auto counted = server_.count(req.path);
    res.status = 404;
    res.set_content("<html>Not here</html>", "text/html");
  });
  // Declares 10 bytes, sends 4, then holds for 3 s, well past the case's 400 ms idle limit, before
  // ending the body short.
  server_.server().Get("/stall-in-body", [&](const httplib::Request& req, httplib::Response& res) {
    auto counted = server_.count(req.path);
    res.set_content_provider(10, "application/octet-stream",
                             [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset == 0) return sink.write("abcd", 4);
                               server_.pause(3s);
                               return false;
                             });
  });
  // Sends no head for 3 s, so the idle limit fires before any status is known.
  server_.server().Get("/stall-before-head", [&](const httplib::Request& req, httplib::Response& res) {
    auto counted = server_.count(req.path);
    server_.pause(3s);
    res.set_content("late", "text/plain");
  });
  // Declares 1000 bytes, sends 4, and returning false makes httplib end the response short at
  // once, with no wait.
  server_.server().Get("/broken", [&](const httplib::Request& req, httplib::Response& res) {
    auto counted = server_.count(req.path);
    res.set_content_provider(1000, "application/octet-stream",
                             [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset == 0) return sink.write("abcd", 4);
                               return false;
                             });
  });
  struct Case {
    std::string path;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"/missing", "Download failed with status code: 404 Not Found"},
      {"/stall-in-body", "Timeout error"},
      {"/stall-before-head", "Timeout error"},
      {"/broken", "Download failed with status code: Connection dead, no data for 3 seconds."},
  };
  for (const Case& c : cases) {
    // The folder is the first level under the test folder, for example f/missing, and the target
    // sits two levels below it, so a folder made before the status check would show up here.
    fs::path folder = dir_ / ("f" + c.path);
    DownloadSpec s = spec(c.path, "f" + c.path + "/deep/file.bin");
    auto started = std::chrono::steady_clock::now();
    EngineOptions options = quick();
    // Each stalled attempt waits 400 ms, so three attempts take at least 1200 ms. The 3000 ms
    // bound shows the engine gave up on its own instead of sitting out the server's 3 s pause.
    options.idle_timeout = 400ms;
    auto r = mirvane::net::download_file(s, options);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(text(r), c.text) << c.path;
    // Counts are kept per path, so each kind is seen to make exactly three attempts.
    EXPECT_EQ(server_.requests(c.path), 3) << c.path;
    // No part file and no target remain for any kind.
    EXPECT_EQ(files_in(dir_), std::set<std::string>{}) << c.path;
    // Only the status case checks that the folder itself is absent; the others are checked for
    // files only.
    if (c.path == "/missing") {
      EXPECT_FALSE(fs::exists(folder)) << "a status failure makes no folder";
    }
    if (c.text == "Timeout error") {
      EXPECT_GE(took, 1200ms) << c.path;  // three waits of 400 ms
      EXPECT_LT(took, 3000ms) << c.path;
    }
  }
}

// closed_port gives a port with nothing listening, so the connect fails. The engine passes the
// client's sending text through with kind Http instead of Download.
TEST_F(DownloadEngine, RefusedConnectionGivesTheClientsText) {
  DownloadSpec s;
  s.url = "http://127.0.0.1:" + std::to_string(nettest::closed_port()) + "/objects/ab/abcd";
  s.dest = dir_ / "a";
  auto r = mirvane::net::download_file(s, quick());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), mirvane::ErrorKind::Http);
  EXPECT_EQ(r.error().display(), "error sending request for url (" + s.url + ")");
}

// Each case seeds its target with old bytes: a failed check must leave them in place, and a passed
// one must replace them.
TEST_F(DownloadEngine, SizeSha1AndCrc32AreCheckedBeforeTheRename) {
  const std::string body = "the client jar's bytes";
  server_.server().Get(R"(/checked/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    auto counted = server_.count(req.path);
    res.set_content(body, "application/octet-stream");
  });
  // The uppercased digest is expected to pass as well, so the SHA-1 comparison ignores hex case.
  std::string upper = sha1_hex(body);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string url_of_case = server_.url("/checked/");
  struct Case {
    std::optional<std::string> sha1;
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> crc32;
    std::string text;  // "ok" or the failure, "{url}" for the address
  };
  // The cases are: all three sums right; an uppercase SHA-1 only; a wrong SHA-1; a size one too
  // large (the 22-byte body against 23); a size too small (5); and a wrong CRC. Only the sums a
  // case sets are checked.
  const std::vector<Case> cases = {
      {sha1_hex(body), body.size(), crc32_of(body), "ok"},
      {upper, std::nullopt, std::nullopt, "ok"},
      {sha1_hex("other"), std::nullopt, std::nullopt,
       "Download failed with status code: SHA-1 mismatch for {url}: expected " + sha1_hex("other") + ", got " +
           sha1_hex(body)},
      {std::nullopt, body.size() + 1, std::nullopt,
       "Download failed with status code: size mismatch for {url}: expected 23 bytes, got 22"},
      {std::nullopt, 5, std::nullopt,
       "Download failed with status code: size mismatch for {url}: expected 5 bytes, got 22"},
      {std::nullopt, std::nullopt, 0x12345678u,
       "Download failed with status code: CRC-32 mismatch for {url}: expected 12345678, got " +
           [&] {
             // Eight hex digits and a NUL. %08x pads with zeros, matching how the engine prints a
             // CRC, so 0x12345678 appears as "12345678".
             char hex[9];
             std::snprintf(hex, sizeof hex, "%08x", crc32_of(body));
             return std::string(hex);
           }()},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::string path = "/checked/" + std::to_string(i);
    DownloadSpec s = spec(path, "checked/" + std::to_string(i) + ".jar");
    // Seeds the old content and creates checked/ as a side effect.
    write(s.dest, "what was there");
    s.sha1 = c.sha1;
    s.size = c.size;
    s.crc32 = c.crc32;
    auto r = mirvane::net::download_file(s, quick());
    std::string expected = c.text;
    // 5 is the length of "{url}"; the engine's text names the address that was asked for.
    if (auto at = expected.find("{url}"); at != std::string::npos) expected.replace(at, 5, s.url);
    EXPECT_EQ(text(r), expected) << i;
    EXPECT_EQ(read(s.dest), r.ok() ? body : "what was there") << i;
    // A mismatch is retried like any failure: three requests on failure, one on success.
    EXPECT_EQ(server_.requests(path), r.ok() ? 1 : 3) << i;
  }
  // One file per case, since every case has its own target; any left-over part file would raise
  // the count.
  EXPECT_EQ(files_in(dir_ / "checked").size(), cases.size());  // only the targets, no part file
}

TEST_F(DownloadEngine, CorruptedBytesAreFetchedAgain) {
  // The SHA-1 and size are both set, so the flipped bit is caught by the hash while the size still
  // matches.
  const std::string body(250000, 'q');
  std::atomic<int> calls{0};
  server_.server().Get("/asset", [&](const httplib::Request& req, httplib::Response& res) {
    auto counted = server_.count(req.path);
    std::string sent = body;
    // Only the first answer is corrupted: XOR 0x01 turns 'q' into 'p' at offset 123456. The retry
    // then gets clean bytes.
    if (++calls == 1) sent[123456] ^= 0x01;
    res.set_content(sent, "application/octet-stream");
  });
  DownloadSpec s = spec("/asset", "assets/objects/ab/asset");
  s.sha1 = sha1_hex(body);
  s.size = body.size();
  auto r = mirvane::net::download_file(s, quick());
  EXPECT_EQ(text(r), "ok");
  // One rejected copy plus the good one.
  EXPECT_EQ(server_.requests("/asset"), 2);
  EXPECT_EQ(read(s.dest), body);
  // Only the final target remains; the rejected copy left no part file.
  EXPECT_EQ(files_in(dir_), std::set<std::string>{"assets/objects/ab/asset"});
}

TEST_F(DownloadEngine, EmptyBodyAndUndeclaredLength) {
  server_.server().Get("/empty", [&](const httplib::Request&, httplib::Response& res) {
    // A zero-length body must still produce a regular, empty file.
    res.set_content("", "application/octet-stream");
  });
  server_.server().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
    // A chunked body carries no Content-Length; two writes of 5 and 3 bytes make 8 in all.
    res.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
      sink.write("12345", 5);
      sink.write("678", 3);
      sink.done();
      return true;
    });
  });
  std::vector<std::uint64_t> lengths;
  std::uint64_t received = 0;
  DownloadCallbacks cb;
  // Records every reported content_length; received keeps the last report, expected to be the
  // chunked file's 8 bytes.
  cb.on_chunk = [&](const mirvane::net::ChunkProgress& c) {
    lengths.push_back(c.content_length);
    received = c.received;
  };
  std::uint64_t done = 0;
  cb.on_file_done = [&](const mirvane::net::FileDone& d) { done = d.done; };
  auto results = mirvane::net::run_downloads({spec("/empty", "e/empty"), spec("/chunked", "e/chunked")}, quick(), cb);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(text(results[0]), "ok");
  EXPECT_EQ(text(results[1]), "ok");
  // The done counter reaches 2 only if the empty file was reported too.
  EXPECT_EQ(done, 2u);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "e/empty"));
  EXPECT_EQ(read(dir_ / "e/empty"), "");
  EXPECT_EQ(read(dir_ / "e/chunked"), "12345678");
  EXPECT_EQ(received, 8u);
  // 0 is reported both for the declared-empty body and for the chunked body, whose length is
  // unknown.
  for (auto l : lengths) EXPECT_EQ(l, 0u);
}

// Asset names that share a hash give two tasks with one target; both write it whole.
TEST_F(DownloadEngine, TwoTasksWithOneTarget) {
  const std::string body(200000, 'h');
  server_.server().Get(R"(/same/(\d))", [&](const httplib::Request& req, httplib::Response& res) {
    // Both paths are counted under "/same", and the 50 ms pause makes the two requests overlap,
    // which the peak of 2 confirms.
    auto counted = server_.count("/same");
    server_.pause(50ms);
    res.set_content(body, "application/octet-stream");
  });
  DownloadSpec a = spec("/same/1", "assets/objects/aa/aabb");
  DownloadSpec b = spec("/same/2", "assets/objects/aa/aabb");
  // Both tasks carry the same SHA-1, so each verifies its own copy before the rename.
  a.sha1 = b.sha1 = sha1_hex(body);
  auto results = mirvane::net::run_downloads({a, b}, quick());
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(text(results[0]), "ok");
  EXPECT_EQ(text(results[1]), "ok");
  EXPECT_EQ(server_.peak(), 2);
  EXPECT_EQ(read(a.dest), body);
  // One file holding the whole body: neither task's temporary file survived, and neither write
  // left a mix.
  EXPECT_EQ(files_in(dir_), std::set<std::string>{"assets/objects/aa/aabb"});
}

TEST_F(DownloadEngine, FalseFromOnResultEndsTheRun) {
  server_.server().Get("/gone", [&](const httplib::Request& req, httplib::Response& res) {
    auto counted = server_.count(req.path);
    // With attempts set to 1, this 404 fails on its first try.
    res.status = 404;
  });
  server_.server().Get(R"(/later/(\d+))", [&](const httplib::Request&, httplib::Response& res) {
    auto counted = server_.count("/later");
    server_.pause(100ms);
    res.set_content("x", "application/octet-stream");
  });
  std::vector<DownloadSpec> specs{spec("/gone", "stop/gone")};
  for (int i = 0; i < 20; ++i) specs.push_back(spec("/later/" + std::to_string(i), "stop/" + std::to_string(i)));
  EngineOptions options = quick();
  // A limit of 2 lets at most one /later task start beside the failing task.
  options.max_in_flight = 2;
  options.attempts = 1;
  DownloadCallbacks cb;
  // Returns false on the first failure, which ends the run.
  cb.on_result = [](std::size_t, const DownloadResult& r) { return r.ok(); };
  auto results = mirvane::net::run_downloads(specs, options, cb);
  // The returned vector stops at the task whose result ended the run; tasks after it get no entry.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(text(results[0]), "Download failed with status code: 404 Not Found");
  EXPECT_LE(server_.requests("/later"), 1);  // only the one started beside the failing task
}

TEST_F(DownloadEngine, StopFlagCancelsPendingDownloads) {
  server_.server().Get("/endless", [&](const httplib::Request&, httplib::Response& res) {
    // A chunked body that never ends: 5 bytes every 20 ms.
    res.set_chunked_content_provider("application/octet-stream", [&](std::size_t, httplib::DataSink& sink) {
      // Ends the provider once the loopback is shutting down, so teardown is not held up by this
      // handler.
      if (server_.closing()) return false;
      server_.pause(20ms);
      return sink.write("chunk", 5);
    });
  });
  std::atomic<bool> stop{false};
  EngineOptions options = quick();
  options.stop = &stop;
  DownloadCallbacks cb;
  cb.on_chunk = [&](const mirvane::net::ChunkProgress& c) {
    // Sets the flag after about ten chunks. The engine reads it through the pointer in
    // options.stop, so the atomic must outlive the call.
    if (c.received >= 50) stop = true;
  };
  auto started = std::chrono::steady_clock::now();
  auto r = mirvane::net::download_file(spec("/endless", "endless/file"), options, cb);
  // Under the 2 s idle limit, so the stop flag, not the idle timer, ended the attempt.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(text(r), "Operation failed: download stopped");
  // No part file is left for the stopped download.
  EXPECT_EQ(files_in(dir_), std::set<std::string>{});
}

TEST_F(DownloadEngine, SharedClientReusesItsConnection) {
  std::set<int> ports;
  std::mutex mutex;
  server_.server().Get(R"(/r/(\d))", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    // remote_port identifies the client socket; a single port across both runs means one
    // connection served all three requests.
    ports.insert(req.remote_port);
    res.set_content("r", "application/octet-stream");
  });
  EngineOptions options = quick();
  // The same client object is passed to both run_downloads calls through options.
  options.client = mirvane::net::Client::create();
  // A limit of 1 sends the requests in turn; parallel requests would each need their own socket.
  options.max_in_flight = 1;
  auto first = mirvane::net::run_downloads({spec("/r/1", "c/1"), spec("/r/2", "c/2")}, options);
  auto second = mirvane::net::run_downloads({spec("/r/3", "c/3")}, options);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(first[0].ok() && first[1].ok() && second[0].ok());
  EXPECT_EQ(ports.size(), 1u);
}

TEST_F(DownloadEngine, NoTaskEndsAtOnce) {
  int calls = 0;
  DownloadCallbacks cb;
  cb.on_file_done = [&](const mirvane::net::FileDone&) { ++calls; };
  // Returns true while counting, so any call to either callback would make calls non-zero.
  cb.on_result = [&](std::size_t, const DownloadResult&) { return ++calls > 0; };
  EXPECT_TRUE(mirvane::net::run_downloads({}, quick(), cb).empty());
  EXPECT_EQ(calls, 0);
}

// A sink that hashes the complete file (as the engine's verifier threads do) checks the same
// bytes with the same texts, and renames only on commit.
TEST_F(DownloadEngine, SinkHashingTheCompleteFileChecksAllBytes) {
  // 300000 'x' plus "tail", so a check that covered only a prefix would miss the last four bytes.
  const std::string body = std::string(300000, 'x') + "tail";
  // Each case forces hash_when_complete and writes the body in two parts, 1000 bytes and then the
  // rest, so the sums must cover both writes.
  auto sink_for = [&](mirvane::net::FileChecks checks) {
    checks.hash_when_complete = true;
    auto opened = mirvane::net::FileSink::open(dir_ / "f.bin", checks);
    EXPECT_TRUE(opened.ok());
    mirvane::net::FileSink sink = std::move(opened).value();
    EXPECT_TRUE(sink.write(std::string_view(body).substr(0, 1000)).ok());
    EXPECT_TRUE(sink.write(std::string_view(body).substr(1000)).ok());
    return sink;
  };
  {
    // A wrong SHA-1 gives the engine's exact text, with "L" standing where the address goes, and
    // leaves no file in the folder.
    auto sink = sink_for({sha1_hex("other"), std::nullopt, std::nullopt});
    auto r = sink.verify("L");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), "Download failed with status code: SHA-1 mismatch for L: expected " +
                                       sha1_hex("other") + ", got " + sha1_hex(body));
    EXPECT_TRUE(files_in(dir_).empty());
  }
  {
    // The CRC is off by one bit; verify fails and, again, no file remains.
    auto sink = sink_for({std::nullopt, std::nullopt, crc32_of(body) ^ 1u});
    EXPECT_FALSE(sink.verify("L").ok());
    EXPECT_TRUE(files_in(dir_).empty());
  }
  {
    // All three checks pass, yet f.bin does not exist until commit; only commit puts the file in
    // place.
    auto sink = sink_for({sha1_hex(body), body.size(), crc32_of(body)});
    ASSERT_TRUE(sink.verify("L").ok());
    EXPECT_FALSE(fs::exists(dir_ / "f.bin"));
    ASSERT_TRUE(sink.commit().ok());
    EXPECT_EQ(files_in(dir_), std::set<std::string>{"f.bin"});
    EXPECT_EQ(read(dir_ / "f.bin"), body);
  }
}

}  // namespace

// A body that never ends, for a file of unknown size: the attempt fails once the cap is passed,
// and no more than the cap was ever written. A head that declares more than the cap fails before
// anything is written. A file of known size is held to that size instead.
TEST_F(DownloadEngine, EndlessBodiesStopAtTheCap) {
  // The fake serves a 1000-byte file, and each case swaps in a fault for it.
  fakeworld::FakeServer fake;
  fake.serve("/jar", std::string(1000, 'j'));
  // 64 KiB, which is the 65536 in the expected "more than 65536 bytes" text.
  constexpr std::uint64_t kCap = 64 * 1024;
  struct Case {
    std::string name;
    fakeworld::Fault fault;
    std::optional<std::uint64_t> size;
    std::string text;  // after the url
    // nullopt skips the chunk check for the case with a known size.
    std::optional<bool> any_chunk;  // whether some chunk was written before the failure
  };
  // The cases are: an endless chunked body, which writes chunks before failing; a head declaring 1
  // TiB; a head declaring one byte over the cap, both of which must fail before any chunk; and an
  // endless body against a known size of 1000, which gives the size-mismatch text.
  const std::string over = ": more than 65536 bytes";
  const std::vector<Case> cases = {
      {"chunked", fakeworld::Fault::endless(), std::nullopt, over, true},
      {"declares 1 TiB", fakeworld::Fault::endless_declaring(std::size_t{1} << 40), std::nullopt, over, false},
      {"declares one byte over the cap", fakeworld::Fault::endless_declaring(kCap + 1), std::nullopt, over, false},
      {"known size", fakeworld::Fault::endless(), 1000, ": expected 1000 bytes, got", std::nullopt},
  };
  for (const Case& c : cases) {
    fake.set_fault("/jar", c.fault);
    EngineOptions o = quick();
    // One attempt, so each case measures a single request.
    o.attempts = 1;
    o.max_unknown_size = kCap;
    // 16 KiB buffers let four chunks fit under the 64 KiB cap, so the chunked case reports
    // progress before it fails.
    o.buffer_size = 16 * 1024;  // several chunks fit under the cap
    std::uint64_t most = 0;
    std::size_t chunks = 0;
    DownloadCallbacks cb;
    cb.on_chunk = [&](const mirvane::net::ChunkProgress& p) {
      // most is the highest received count and must never pass the cap, or the known size when one
      // is set.
      most = std::max(most, p.received);
      ++chunks;
    };
    DownloadSpec s;
    s.url = fake.url("/jar");
    s.dest = dir_ / "tmp" / "installer.jar";
    s.size = c.size;
    const auto started = std::chrono::steady_clock::now();
    auto r = mirvane::net::download_file(s, o, cb);
    // The 5 s bound shows the endless body is cut off at the cap, not read until some later
    // timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.name;
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().kind(), mirvane::ErrorKind::Download) << c.name;
    // A known size gives the size-mismatch wording, and anything else gives the limit wording.
    // rfind(..., 0) == 0 is a starts-with test, because the text after c.text varies.
    const std::string prefix = c.size ? "Download failed with status code: size mismatch for "
                                      : "Download failed with status code: size limit exceeded for ";
    EXPECT_EQ(r.error().display().rfind(prefix + s.url + c.text, 0), 0u) << c.name << ": " << r.error().display();
    EXPECT_LE(most, c.size.value_or(kCap)) << c.name;
    if (c.any_chunk) {
      EXPECT_EQ(chunks > 0, *c.any_chunk) << c.name;
    }
    EXPECT_EQ(files_in(dir_), std::set<std::string>{}) << c.name;
  }
  // The default cap for bodies of unknown size is 1 GiB.
  EXPECT_EQ(EngineOptions{}.max_unknown_size, std::uint64_t{1} << 30);
}

// Header lines that look like status lines (one named "HTTP/x" with a long run of digits,
// "HTTP/x:" after other headers) change nothing: the file arrives whole, and when the connection
// closes right after the head, the status is still checked before the broken body counts.
TEST_F(DownloadEngine, HeaderLinesThatLookLikeStatusLines) {
  // 19 bytes, so the raw heads declare Content-Length 19; the fake sends the served bytes after
  // the head it is given.
  const std::string bytes = "the library's bytes";
  const std::string odd_lines = "X-Before: 1\r\nHTTP/x 123456789012345678901234: v\r\nHTTP/x:\r\nX-After: 2\r\n";
  const std::string rest = odd_lines + "Content-Length: " + std::to_string(bytes.size()) + "\r\n\r\n";
  fakeworld::FakeServer fake;
  fake.serve("/lib.jar", bytes);
  struct Case {
    std::string name;
    fakeworld::Fault fault;
    std::string text;
  };
  // The cases are: a plain 200; a 100 Continue carrying the odd lines before the 200; a 200 closed
  // after the head, which gives the broken-body text; and a 404 closed after the head, where the
  // status text wins over the broken body.
  const std::vector<Case> cases = {
      {"200", fakeworld::Fault::raw_head("HTTP/1.1 200 OK\r\n" + rest), "ok"},
      {"200 after an interim answer",
       fakeworld::Fault::raw_head("HTTP/1.1 100 Continue\r\n" + odd_lines + "\r\nHTTP/1.1 200 OK\r\n" + rest), "ok"},
      {"200, closed after the head", fakeworld::Fault::raw_head_then_close("HTTP/1.1 200 OK\r\n" + rest, 0),
       "Download failed with status code: Connection dead, no data for 3 seconds."},
      {"404, closed after the head", fakeworld::Fault::raw_head_then_close("HTTP/1.1 404 Not Found\r\n" + rest, 0),
       "Download failed with status code: 404 Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.set_fault("/lib.jar", c.fault);
    DownloadSpec s;
    s.url = fake.url("/lib.jar");
    s.dest = dir_ / "libraries" / "lib.jar";
    // The sum and size are set, so the ok cases pass full verification.
    s.sha1 = sha1_hex(bytes);
    s.size = bytes.size();
    EngineOptions o = quick();
    o.attempts = 1;
    EXPECT_EQ(text(mirvane::net::download_file(s, o)), c.text);
    if (c.text == "ok") {
      EXPECT_EQ(read(s.dest), bytes);
      EXPECT_EQ(files_in(dir_), std::set<std::string>{"libraries/lib.jar"});
    } else {
      EXPECT_EQ(files_in(dir_), std::set<std::string>{});
    }
    if (c.text.ends_with("404 Not Found")) {
      EXPECT_FALSE(fs::exists(dir_ / "libraries")) << "a status failure makes no folder";
    }
    // Clears the folder so the next case starts without it, which the 404 case's folder check
    // relies on.
    fs::remove_all(dir_ / "libraries");
  }
}

// A file whose address answers with a redirect arrives from where the redirect points and is
// checked like any other.
TEST_F(DownloadEngine, RedirectToTheFile) {
  fakeworld::FakeServer fake;
  const std::string bytes = "the file behind the redirect";
  fake.serve("/files/real.jar", bytes);
  // Answers 302 with the real file's full address.
  fake.route("GET", "/moved.jar", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", fake.url("/files/real.jar"));
  });
  DownloadSpec good;
  good.url = fake.url("/moved.jar");
  good.dest = dir_ / "a" / "real.jar";
  good.sha1 = sha1_hex(bytes);
  good.size = bytes.size();
  // A copy of good with its own target and a wrong SHA-1, so both tasks go through the redirect.
  DownloadSpec wrong = good;
  wrong.dest = dir_ / "b" / "real.jar";
  wrong.sha1 = sha1_hex("other bytes");
  EngineOptions o = quick();
  o.attempts = 1;
  auto results = mirvane::net::run_downloads({good, wrong}, o);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(text(results[0]), "ok");
  EXPECT_EQ(read(good.dest), bytes);
  // The mismatch text names the address that was asked for, not the one the redirect led to.
  EXPECT_EQ(text(results[1]), "Download failed with status code: SHA-1 mismatch for " + good.url + ": expected " +
                                  sha1_hex("other bytes") + ", got " + sha1_hex(bytes));
  EXPECT_EQ(files_in(dir_), std::set<std::string>{"a/real.jar"});
  // One request per task on each path; with one attempt, the SHA-1 failure is not retried.
  EXPECT_EQ(fake.requests("/moved.jar"), 2u);
  EXPECT_EQ(fake.requests("/files/real.jar"), 2u);
}
