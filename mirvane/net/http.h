// The HTTP client: one thin layer over libcurl that every request of the program goes through.
// Proxies come from the environment, redirects are followed up to 10, bodies are not decoded
// (no Accept-Encoding is sent), and a body read into memory is capped. Failures carry the
// client's exact texts, as the player sees them:
//   "error sending request for url ({url})"   connecting, TLS or sending failed
//   "error decoding response body"            the body could not be read (or exceeded its cap)
//   "HTTP status client error ({status text}) for url ({url})"   from error_for_status (4xx;
//   "server error" for 5xx)
// Every request has an idle limit, 10 s unless it sets another: one that stalls longer fails
// with kind Timeout and the sending text (no head yet) or the decoding text (in the body).
// A failure in the body tells whether the body broke off (`broken_body`: the connection ended or
// stalled before the body's end) or arrived too long for its cap.
// The status text of a response is "{code} {reason}", e.g. "404 Not Found".
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace mirvane::net {

// The longest wait for the next byte of a request, unless the request sets another: the launcher's
// requests and downloads all use it.
inline constexpr std::chrono::milliseconds DEFAULT_IDLE_TIMEOUT{10000};

struct Header {
  std::string name;
  std::string value;
};

struct HttpError {
  enum class Kind { Send, Decode, Status, Timeout, Aborted } kind = Kind::Send;
  std::string text;      // the display text (see above)
  long status = 0;       // Status only
  std::string cause;     // libcurl's own message, when there is one (not part of the text)
  bool broken_body = false;  // Decode or Timeout: the body began and broke off before its end
  std::string display() const { return text; }
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::optional<std::string> body;  // sent as is; set Content-Type in `headers`
  // The most bytes of body read into memory; a longer body fails with the decode text.
  std::size_t max_body = std::size_t{16} << 20;
  // Gives up when no byte arrived for this long (0: no limit).
  std::chrono::milliseconds idle_timeout = DEFAULT_IDLE_TIMEOUT;
};

struct Response {
  long status = 0;
  std::string url;  // the final address, after redirects
  std::vector<Header> headers;
  std::string body;

  bool success() const { return status >= 200 && status < 300; }
  // "404 Not Found"; a code without a known reason gives the code alone followed by a space
  // and "<unknown status code>".
  std::string status_text() const;
  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// "404 Not Found" for 404 (the canonical reason phrases).
std::string status_text(long status);

// Sends `request` and reads the whole body (up to its cap).
ostrel::Result<Response, HttpError> send(const Request& request);

// A failure for a response whose status is 400 or above; success otherwise.
ostrel::Result<void, HttpError> error_for_status(const Response& response);

// Streams the body of `request` into `on_data` chunk by chunk (the body is not kept). `on_head`
// sees the status and headers before the first chunk (content_length is -1 when unknown);
// returning false from either callback ends the transfer with an Aborted error.
struct StreamHandlers {
  std::function<bool(long status, std::int64_t content_length)> on_head;
  std::function<bool(std::string_view chunk)> on_data;
};
ostrel::Result<long, HttpError> stream(const Request& request, const StreamHandlers& handlers);

// A client that keeps its connections open between requests (the configuration's shared
// client). Safe to use from several threads at once: each request borrows one of its connection
// caches. The free functions above make a new connection for every request.
class Client {
 public:
  static std::shared_ptr<Client> create();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  ostrel::Result<Response, HttpError> send(const Request& request);
  ostrel::Result<long, HttpError> stream(const Request& request, const StreamHandlers& handlers);

  struct Pool;  // the connection caches (libcurl multi handles); used by the download engine
  Pool& pool() { return *pool_; }

 private:
  Client();
  std::unique_ptr<Pool> pool_;
};

}  // namespace mirvane::net
