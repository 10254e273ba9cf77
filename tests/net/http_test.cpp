// The HTTP client against a loopback server: failure texts, status texts, redirects, the body
// cap, the idle limit, undecoded bodies, the head as sent (odd header lines, interim answers),
// proxies from the environment and connection reuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "mirvane/net/http.h"
#include "tests/fakeworld/fake_server.h"
#include "tests/net/loopback.h"

namespace {

using mirvane::net::HttpError;
using mirvane::net::Request;
using namespace std::chrono_literals;

// Builds a request with only the address set; every other field keeps its default.
Request get(const std::string& url) {
  Request r;
  r.url = url;
  return r;
}

// The code followed by its reason phrase; a code with no known phrase, such as 599, gets "<unknown
// status code>".
TEST(HttpStatusText, CanonicalReasonOrUnknown) {
  const std::vector<std::pair<long, std::string>> cases = {
      {200, "200 OK"},
      {301, "301 Moved Permanently"},
      {404, "404 Not Found"},
      {418, "418 I'm a teapot"},
      {429, "429 Too Many Requests"},
      {500, "500 Internal Server Error"},
      {503, "503 Service Unavailable"},
      {599, "599 <unknown status code>"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(mirvane::net::status_text(code), text) << code;
}

// Nothing listens on closed_port, so the connect fails, giving kind Send and the sending text with
// the address.
TEST(HttpSend, RefusedConnectionGivesTheSendingText) {
  std::string url = "http://127.0.0.1:" + std::to_string(nettest::closed_port()) + "/manifest.json";
  auto r = mirvane::net::send(get(url));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, HttpError::Kind::Send);
  EXPECT_EQ(r.error().display(), "error sending request for url (" + url + ")");
}

// send succeeds for every status here; only error_for_status turns 404 and 503 into errors, with
// client- and server-error wording respectively.
TEST(HttpSend, ErrorStatusIsAResponseUntilErrorForStatus) {
  nettest::Loopback server;
  server.server().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_content("<html>page</html>", "text/html");
  });
  struct Case {
    int status;
    std::string status_text;
    std::string error;  // empty: error_for_status succeeds
  };
  const std::vector<Case> cases = {
      {200, "200 OK", ""},
      {404, "404 Not Found", "HTTP status client error (404 Not Found) for url ({url})"},
      {503, "503 Service Unavailable", "HTTP status server error (503 Service Unavailable) for url ({url})"},
  };
  for (const Case& c : cases) {
    std::string url = server.url("/status/" + std::to_string(c.status));
    auto r = mirvane::net::send(get(url));
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->status_text(), c.status_text);
    EXPECT_EQ(r->body, "<html>page</html>");
    // A lowercase name finds "Content-Type", so header lookup ignores case.
    EXPECT_EQ(r->header("content-type"), "text/html");
    auto checked = mirvane::net::error_for_status(*r);
    if (c.error.empty()) {
      EXPECT_TRUE(checked.ok());
    } else {
      ASSERT_FALSE(checked.ok());
      std::string expected = c.error;
      // 5 is the length of "{url}".
      expected.replace(expected.find("{url}"), 5, url);
      EXPECT_EQ(checked.error().display(), expected);
      EXPECT_EQ(checked.error().status, c.status);
    }
  }
}

TEST(HttpSend, FollowsTenRedirectsButNotEleven) {
  nettest::Loopback server;
  // /hop/n redirects to /hop/n-1 until 0 answers. Starting at 10 takes ten redirects, which are
  // followed; starting at 11 takes eleven, which fails with the sending text.
  server.server().Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    int left = std::stoi(req.matches[1]);
    if (left == 0) {
      res.set_content("arrived", "text/plain");
    } else {
      res.set_redirect("/hop/" + std::to_string(left - 1));
    }
  });
  auto ten = mirvane::net::send(get(server.url("/hop/10")));
  ASSERT_TRUE(ten.ok()) << ten.error().display();
  EXPECT_EQ(ten->body, "arrived");
  // The response keeps the final address after the redirects, not the first one.
  EXPECT_EQ(ten->url, server.url("/hop/0"));

  std::string eleven_url = server.url("/hop/11");
  auto eleven = mirvane::net::send(get(eleven_url));
  ASSERT_FALSE(eleven.ok());
  EXPECT_EQ(eleven.error().display(), "error sending request for url (" + eleven_url + ")");
}

TEST(HttpSend, BodyLongerThanItsCapFailsToDecode) {
  nettest::Loopback server;
  server.server().Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
  });
  server.server().Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    std::size_t n = std::stoul(req.matches[1]);
    res.set_chunked_content_provider("text/plain", [n](std::size_t, httplib::DataSink& sink) {
      // Writes n single bytes with no length declared, so the cap must be enforced while reading.
      for (std::size_t i = 0; i < n; ++i) sink.write("y", 1);
      sink.done();
      return true;
    });
  });
  struct Case {
    std::string path;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"/sized/100", true}, {"/sized/101", false}, {"/chunked/100", true}, {"/chunked/101", false}, {"/sized/0", true}};
  for (const Case& c : cases) {
    Request request = get(server.url(c.path));
    request.max_body = 100;
    auto r = mirvane::net::send(request);
    EXPECT_EQ(r.ok(), c.ok) << c.path;
    if (!r.ok()) {
      EXPECT_EQ(r.error().kind, HttpError::Kind::Decode) << c.path;
      EXPECT_EQ(r.error().display(), "error decoding response body") << c.path;
    }
  }
}

// The cap holds for a body that never ends, whether or not its head declares a length.
TEST(HttpSend, EndlessBodyStopsAtItsCap) {
  fakeworld::FakeServer fake;
  fake.serve("/doc.json", "{}");
  // One case has no declared length, and one declares 1 TiB. broken_body stays false, which tells
  // a capped body apart from a cut-off one.
  for (const auto& fault : {fakeworld::Fault::endless(), fakeworld::Fault::endless_declaring(std::size_t{1} << 40)}) {
    fake.set_fault("/doc.json", fault);
    Request request = get(fake.url("/doc.json"));
    request.max_body = 100 * 1024;
    const auto started = std::chrono::steady_clock::now();
    auto r = mirvane::net::send(request);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, HttpError::Kind::Decode);
    EXPECT_EQ(r.error().display(), "error decoding response body");
    EXPECT_FALSE(r.error().broken_body);
  }
}

TEST(HttpSend, IdleLimitBeforeTheHeadAndInTheBody) {
  nettest::Loopback server;
  // Sends no head for 4 s, longer than the 600 ms limit.
  server.server().Get("/no-head", [&](const httplib::Request&, httplib::Response& res) {
    server.pause(4s);
    res.set_content("late", "text/plain");
  });
  server.server().Get("/stalled-body", [&](const httplib::Request&, httplib::Response& res) {
    // Sends 4 of 10 declared bytes, then holds for 4 s.
    res.set_content_provider(10, "text/plain", [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("abcd", 4);
      server.pause(4s);
      return false;
    });
  });
  struct Case {
    std::string path;
    std::string text;
    bool broken_body;
  };
  // A stall before the head gives the sending text; a stall in the body gives the decoding text
  // with broken_body set. Both have kind Timeout.
  const std::vector<Case> cases = {
      {"/no-head", "error sending request for url (" + server.url("/no-head") + ")", false},
      {"/stalled-body", "error decoding response body", true},
  };
  for (const Case& c : cases) {
    Request request = get(server.url(c.path));
    request.idle_timeout = 600ms;
    auto started = std::chrono::steady_clock::now();
    auto r = mirvane::net::send(request);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().kind, HttpError::Kind::Timeout) << c.path;
    EXPECT_EQ(r.error().display(), c.text);
    EXPECT_EQ(r.error().broken_body, c.broken_body) << c.path;
    // The limit must have been waited out in full, yet well under the server's 4 s pause.
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, 2500ms);
  }
}

TEST(HttpSend, BrokenBodyFailsToDecode) {
  nettest::Loopback server;
  server.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("abcd", 4);
      return false;  // the connection closes 996 bytes short
    });
  });
  auto r = mirvane::net::send(get(server.url("/broken")));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, HttpError::Kind::Decode);
  EXPECT_TRUE(r.error().broken_body);
  EXPECT_EQ(r.error().display(), "error decoding response body");
}

TEST(HttpSend, BodiesAreNotDecodedAndNoEncodingIsAsked) {
  nettest::Loopback server;
  std::string accept_encoding = "unset";
  server.server().Get("/packed", [&](const httplib::Request& req, httplib::Response& res) {
    // Records whether Accept-Encoding was sent at all; "unset" would remain if the handler never
    // ran.
    accept_encoding = req.has_header("Accept-Encoding") ? req.get_header_value("Accept-Encoding") : "absent";
    res.set_header("Content-Encoding", "gzip");
    // The length 18 is given explicitly so the string keeps exactly these bytes.
    res.set_content(std::string("\x1f\x8b not really gzip", 18), "application/octet-stream");
  });
  auto r = mirvane::net::send(get(server.url("/packed")));
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_EQ(accept_encoding, "absent");
  // The body comes back byte for byte despite the Content-Encoding header.
  EXPECT_EQ(r->body, std::string("\x1f\x8b not really gzip", 18));
}

TEST(HttpSend, MethodHeadersAndBodyReachTheServer) {
  nettest::Loopback server;
  std::string seen;
  server.server().Post("/token", [&](const httplib::Request& req, httplib::Response& res) {
    // Joins the content type, the extra header and the body with "|" so one comparison checks all
    // three.
    seen = req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Extra") + "|" + req.body;
    res.set_content("{}", "application/json");
  });
  Request request = get(server.url("/token"));
  request.method = "POST";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Extra", "1"}};
  request.body = "code=abc&grant_type=authorization_code";
  auto r = mirvane::net::send(request);
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(seen, "application/x-www-form-urlencoded|1|code=abc&grant_type=authorization_code");
}

TEST(HttpStream, HeadThenChunksThenTheStatus) {
  nettest::Loopback server;
  server.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(300000, 'z'), "application/octet-stream");
  });
  long head_status = 0;
  std::int64_t head_length = 0;
  std::size_t received = 0;
  mirvane::net::StreamHandlers handlers;
  // on_head receives the status and the declared length before any data; returning true lets the
  // body flow.
  handlers.on_head = [&](long status, std::int64_t length) {
    head_status = status;
    head_length = length;
    return true;
  };
  handlers.on_data = [&](std::string_view chunk) {
    received += chunk.size();
    return true;
  };
  // The result carries the final status once every chunk has been handed to on_data.
  auto r = mirvane::net::stream(get(server.url("/file")), handlers);
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_EQ(*r, 200);
  EXPECT_EQ(head_status, 200);
  EXPECT_EQ(head_length, 300000);
  EXPECT_EQ(received, 300000u);

  // Refusing the head ends the stream with kind Aborted instead of a status.
  handlers.on_head = [](long, std::int64_t) { return false; };
  auto stopped = mirvane::net::stream(get(server.url("/file")), handlers);
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().kind, HttpError::Kind::Aborted);
}

// Header lines a server may send that look like status lines: one named "HTTP/x" with a long
// run of digits, and "HTTP/x:" after other headers.
const std::string kOddHeaderLines = "X-Before: 1\r\nHTTP/x 123456789012345678901234: v\r\nHTTP/x:\r\nX-After: 2\r\n";

// Such lines are headers like any other: the status, every header of the final response in order
// and the body come through as sent.
TEST(HttpSend, HeaderLinesThatLookLikeStatusLines) {
  // The final response's headers in the order sent: Content-Type, the four odd lines, then
  // Content-Length. The interim answer's X-Interim does not appear.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Content-Type", "text/plain"}, {"X-Before", "1"}, {"HTTP/x 123456789012345678901234", "v"},
      {"HTTP/x", ""},                 {"X-After", "2"},  {"Content-Length", "4"}};
  fakeworld::FakeServer fake;
  fake.serve("/doc", "body");
  struct Case {
    std::string name;
    std::string method;
    std::string head;
    long status;
    std::string body;
  };
  const std::string final_head = "Content-Type: text/plain\r\n" + kOddHeaderLines + "Content-Length: 4\r\n\r\n";
  const std::vector<Case> cases = {
      {"200", "GET", "HTTP/1.1 200 OK\r\n" + final_head, 200, "body"},
      {"404", "GET", "HTTP/1.1 404 Not Found\r\n" + final_head, 404, "body"},
      {"after an interim answer", "GET",
       "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\nHTTP/1.1 200 OK\r\n" + final_head, 200, "body"},
      {"HEAD", "HEAD", "HTTP/1.1 200 OK\r\n" + final_head, 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.set_fault("/doc", fakeworld::Fault::raw_head(c.head));
    Request request = get(fake.url("/doc"));
    request.method = c.method;
    auto r = mirvane::net::send(request);
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.body);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& h : r->headers) got.emplace_back(h.name, h.value);
    EXPECT_EQ(got, expected);
    // The "HTTP/x" header has an empty value, so looking it up yields "" rather than the longer
    // "HTTP/x 1234..." header's "v".
    EXPECT_EQ(r->header("http/x"), "");
    EXPECT_EQ(r->header("x-before"), "1");
  }
}

// Whether a failure comes before the final head has ended (the sending text) or after it, in a
// body that broke off before its first byte (the decoding text), with the same odd header lines
// in the heads.
TEST(HttpSend, FailureBeforeOrAfterTheFinalHead) {
  fakeworld::FakeServer fake;
  fake.serve("/doc", "body");
  fake.serve("/target", "body");
  // /target waits 10 s, far past the 1 s idle limit used here, so a request redirected to it never
  // gets an answer.
  fake.set_fault("/target", fakeworld::Fault::delay(10s));
  struct Case {
    std::string name;
    fakeworld::Fault fault;
    HttpError::Kind kind;
    bool broken_body;  // else: the sending text
  };
  const std::string head = "HTTP/1.1 200 OK\r\n" + kOddHeaderLines + "Content-Length: 4\r\n\r\n";
  // A stall or close after the final head counts as a broken body. A redirect, including a 304
  // that carries a Location, is followed into the stalled target and gives the sending text. A 302
  // with an empty Location is final, and an interim answer followed by nothing never reaches a
  // final head.
  const std::vector<Case> cases = {
      {"stalls after the head", fakeworld::Fault::raw_head_then_close(head, 0, 10s), HttpError::Kind::Timeout, true},
      {"closes after the head", fakeworld::Fault::raw_head_then_close(head, 0), HttpError::Kind::Decode, true},
      {"redirect to an address that never answers",
       fakeworld::Fault::raw_head("HTTP/1.1 302 Found\r\nLocation: /target\r\n" + kOddHeaderLines + "Content-Length: 0\r\n\r\n"),
       HttpError::Kind::Timeout, false},
      {"302 with an empty Location is the final answer",
       fakeworld::Fault::raw_head_then_close("HTTP/1.1 302 Found\r\nLocation:\r\n" + kOddHeaderLines + "Content-Length: 4\r\n\r\n", 0),
       HttpError::Kind::Decode, true},
      {"304 with a Location, followed too",
       fakeworld::Fault::raw_head("HTTP/1.1 304 Not Modified\r\nLocation: /target\r\n\r\n"), HttpError::Kind::Timeout,
       false},
      {"interim answer, then nothing",
       fakeworld::Fault::raw_head_then_close("HTTP/1.1 100 Continue\r\n" + kOddHeaderLines + "\r\n", 0, 10s),
       HttpError::Kind::Timeout, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.set_fault("/doc", c.fault);
    Request request = get(fake.url("/doc"));
    // A 1 s idle limit keeps the stalled cases short.
    request.idle_timeout = 1s;
    auto r = mirvane::net::send(request);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, c.kind);
    EXPECT_EQ(r.error().broken_body, c.broken_body);
    EXPECT_EQ(r.error().display(),
              c.broken_body ? "error decoding response body" : "error sending request for url (" + request.url + ")");
  }
}

TEST(HttpClient, KeepsOneConnectionForRequestsInTurn) {
  nettest::Loopback server;
  std::set<int> ports;
  std::mutex mutex;
  server.server().Get("/doc", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    ports.insert(req.remote_port);
    res.set_content("doc", "text/plain");
  });
  // One client sends the three requests in turn; a single remote port means it kept one
  // connection.
  auto client = mirvane::net::Client::create();
  for (int i = 0; i < 3; ++i) {
    auto r = client->send(get(server.url("/doc")));
    ASSERT_TRUE(r.ok()) << r.error().display();
  }
  EXPECT_EQ(ports.size(), 1u);
}

// libcurl reads the proxy from the environment; this test points it at the loopback server and
// asks for a host that does not exist.
TEST(HttpSend, ProxyComesFromTheEnvironment) {
  nettest::Loopback proxy;
  std::string target;
  // Matches any path. Through a proxy, the request target is the full absolute URL, which target
  // records.
  proxy.server().Get(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
    target = req.target;
    res.set_content("via proxy", "text/plain");
  });
  ::setenv("http_proxy", proxy.url("").c_str(), 1);
  // http_proxy is set just before this call and removed right after. A host under .invalid cannot
  // resolve, so a success shows the request went through the proxy.
  auto r = mirvane::net::send(get("http://resources.example.invalid/objects/ab/abcdef"));
  ::unsetenv("http_proxy");
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_EQ(r->body, "via proxy");
  EXPECT_EQ(target, "http://resources.example.invalid/objects/ab/abcdef");
}

}  // namespace
