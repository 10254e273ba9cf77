/*
 * Runs HTTP requests with libcurl, each on one easy handle added to a multi handle that is driven
 * on the calling thread until the request ends. `perform` wires a Transfer into the header and
 * write callbacks. It reports the response head once to `on_head` before the first body chunk and
 * forwards chunks to `on_data`. It turns curl's outcome, an idle timeout or a callback's refusal
 * into an HttpError. `send_on` gathers the body in memory under `max_body`, while `stream_on` only
 * passes chunks through. The free functions borrow with a null pool, and a Client borrows multi
 * handles from its own pool.
 */
#include "mirvane/net/http.h"

#include <strings.h>

#include <algorithm>

#include "mirvane/net/curl_handles.h"

namespace mirvane::net {

namespace {

using Clock = std::chrono::steady_clock;

// Standard reason phrases; any other code gives null, which status_text shows as "<unknown status
// code>".
const char* reason_phrase(long status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return nullptr;
  }
}

// The error a callback's refusal yields when no other reason was recorded first.
HttpError aborted_error() {
  HttpError e;
  e.kind = HttpError::Kind::Aborted;
  e.text = "transfer aborted";
  return e;
}

// One request on one multi handle, driven on the calling thread until it ends.
struct Transfer {
  // Holds references, so the request and handlers must outlive the transfer; perform keeps both
  // for its whole run.
  Transfer(const Request& r, const StreamHandlers& h) : request(r), handlers(h) {}

  const Request& request;
  const StreamHandlers& handlers;
  CURL* easy = nullptr;
  detail::HeadState head;
  bool head_reported = false;
  std::optional<HttpError> abort;  // why a callback ended the transfer
  // Refreshed by every header and body byte, so idle_timeout limits the gap between bytes, not the
  // whole transfer.
  Clock::time_point last_activity = Clock::now();

  // Hands the head to `on_head` once, before the first chunk (or at the end of an empty body).
  bool report_head() {
    // head_reported is set before on_head runs, so a refused head is not offered again; the
    // refusal is kept in abort for perform to return.
    if (head_reported) return true;
    head_reported = true;
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (handlers.on_head && !handlers.on_head(status, static_cast<std::int64_t>(length))) {
      if (!abort) abort = aborted_error();
      return false;
    }
    return true;
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    self->last_activity = Clock::now();
    self->head.line(self->easy, std::string_view(data, size * count));
    // Returning the full length accepts the line; curl treats any other count as an error.
    return size * count;
  }

  static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    self->last_activity = Clock::now();
    // Reporting here lets on_head see status and Content-Length before on_data gets any byte.
    if (!self->report_head()) return CURL_WRITEFUNC_ERROR;
    std::string_view chunk(data, size * count);
    if (self->handlers.on_data && !self->handlers.on_data(chunk)) {
      if (!self->abort) self->abort = aborted_error();
      // CURL_WRITEFUNC_ERROR makes curl end the transfer; perform returns the recorded abort
      // instead of curl's write error.
      return CURL_WRITEFUNC_ERROR;
    }
    return chunk.size();
  }

  // Decides whether a failure counts as a broken body or as a failed send.
  bool in_body() const { return head_reported || head.complete; }
};

// Runs `request` on a multi handle of `pool` (or a fresh one) and fills `meta` with the status,
// final address and headers of the response.
ostrel::Result<void, HttpError> perform(detail::Pool* pool, const Request& request, const StreamHandlers& handlers,
                                        Response& meta) {
  detail::BorrowedMulti multi(pool);
  char error_buffer[CURL_ERROR_SIZE];
  detail::SlistPtr headers;
  detail::EasyPtr easy = detail::new_easy(request, headers, error_buffer);
  // Nothing was sent without both handles, so this reads as a send error for the url.
  if (!multi.get() || !easy) return ostrel::fail(detail::send_error(request.url));

  Transfer t{request, handlers};
  t.easy = easy.get();
  curl_easy_setopt(t.easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(t.easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &Transfer::on_write);
  curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
  if (curl_multi_add_handle(multi.get(), t.easy) != CURLM_OK) return ostrel::fail(detail::send_error(request.url));

  std::optional<CURLcode> result;
  bool timed_out = false;
  while (!result) {
    int running = 0;
    // A failing curl_multi_perform leaves result unset, which becomes a send error after the loop.
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      // Only the DONE message for this easy handle ends the loop; its CURLcode is the outcome.
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == t.easy) result = msg->data.result;
    }
    if (result) break;
    // Waits at most one second, or only until the idle limit would pass. With a 10 s limit and 9.5
    // s idle, left is 500 and the wait is 500 ms. With 3 s idle the wait stays 1000 ms. The max
    // with 1 keeps the wait above 0.
    int wait_ms = 1000;
    if (request.idle_timeout.count() > 0) {
      auto idle = Clock::now() - t.last_activity;
      if (idle >= request.idle_timeout) {
        timed_out = true;
        break;
      }
      auto left = std::chrono::ceil<std::chrono::milliseconds>(request.idle_timeout - idle).count();
      wait_ms = static_cast<int>(std::min<long long>(wait_ms, std::max<long long>(left, 1)));
    }
    curl_multi_poll(multi.get(), nullptr, 0, wait_ms, nullptr);
  }
  // Detached before EasyPtr frees the easy handle at scope end, so the borrowed multi handle keeps
  // no freed transfer.
  curl_multi_remove_handle(multi.get(), t.easy);

  // Starts at 0 so a request without any response reports status 0.
  meta.status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &meta.status);
  char* final_url = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &final_url);
  meta.url = final_url ? final_url : request.url;
  meta.headers = detail::final_headers(t.easy);

  // Same error shape as a curl failure at that point (decode error in the body, send error
  // before), but with kind Timeout.
  if (timed_out) {
    HttpError e = t.in_body() ? detail::decode_error() : detail::send_error(request.url);
    e.kind = HttpError::Kind::Timeout;
    e.broken_body = t.in_body();
    e.cause = "operation timed out";
    return ostrel::fail(std::move(e));
  }
  if (!result) return ostrel::fail(detail::send_error(request.url));
  // A callback's own reason outranks the write error its refusal made curl report.
  if (t.abort) return ostrel::fail(std::move(*t.abort));
  if (*result == CURLE_OK) {
    // An empty body never calls on_write, so the head is reported here and on_head can still
    // refuse it.
    if (!t.report_head()) return ostrel::fail(std::move(*t.abort));
    return {};
  }
  // Too many redirects stays a send error even when a redirect's head was already complete.
  const bool broken_body = *result != CURLE_TOO_MANY_REDIRECTS && t.in_body();
  HttpError e = broken_body ? detail::decode_error() : detail::send_error(request.url);
  e.broken_body = broken_body;
  // curl's detailed message when error_buffer holds one, else the generic text for the code.
  e.cause = error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(*result));
  return ostrel::fail(std::move(e));
}

ostrel::Result<Response, HttpError> send_on(detail::Pool* pool, const Request& request) {
  Response response;
  std::optional<HttpError> over_cap;
  StreamHandlers handlers;
  handlers.on_head = [&](long, std::int64_t length) {
    // A declared length over max_body refuses the head before any byte is kept; -1 (unknown) and 0
    // fall through to the per-chunk check.
    if (length > 0 && static_cast<std::uint64_t>(length) > request.max_body) {
      over_cap = detail::decode_error();
      return false;
    }
    return true;
  };
  handlers.on_data = [&](std::string_view chunk) {
    // The body never exceeds max_body, so the subtraction cannot wrap. E.g. max_body 100, body 90,
    // chunk 20: 20 > 10, so the transfer stops and nothing of that chunk is kept.
    if (chunk.size() > request.max_body - response.body.size()) {
      over_cap = detail::decode_error();
      return false;
    }
    response.body.append(chunk);
    return true;
  };
  auto done = perform(pool, request, handlers, response);
  // Checked before perform's result, since the refusal also makes perform fail with a generic
  // abort.
  if (over_cap) {
    over_cap->cause = "the body is longer than " + std::to_string(request.max_body) + " bytes";
    return ostrel::fail(std::move(*over_cap));
  }
  if (!done) return ostrel::fail(std::move(done).error());
  return response;
}

ostrel::Result<long, HttpError> stream_on(detail::Pool* pool, const Request& request, const StreamHandlers& handlers) {
  Response meta;
  auto done = perform(pool, request, handlers, meta);
  if (!done) return ostrel::fail(std::move(done).error());
  return meta.status;
}

}  // namespace

std::string status_text(long status) {
  const char* reason = reason_phrase(status);
  // E.g. 404 gives "404 Not Found", 599 gives "599 <unknown status code>".
  return std::to_string(status) + " " + (reason ? reason : "<unknown status code>");
}

std::string Response::status_text() const { return net::status_text(status); }

std::optional<std::string> Response::header(std::string_view name) const {
  for (const Header& h : headers) {
    // Names match case-insensitively over their whole length; the first match wins, so later
    // repeats of a header are not returned.
    if (h.name.size() == name.size() && strncasecmp(h.name.data(), name.data(), name.size()) == 0) return h.value;
  }
  return std::nullopt;
}

ostrel::Result<Response, HttpError> send(const Request& request) { return send_on(nullptr, request); }

ostrel::Result<long, HttpError> stream(const Request& request, const StreamHandlers& handlers) {
  return stream_on(nullptr, request, handlers);
}

ostrel::Result<void, HttpError> error_for_status(const Response& response) {
  // Only 400 and up fail, so a 3xx passes. 400..499 is called a client error and the rest a server
  // error, as in "HTTP status client error (404 Not Found) for url (...)".
  if (response.status < 400) return {};
  const char* side = response.status < 500 ? "client" : "server";
  HttpError e;
  e.kind = HttpError::Kind::Status;
  e.text = std::string("HTTP status ") + side + " error (" + response.status_text() + ") for url (" + response.url + ")";
  e.status = response.status;
  return ostrel::fail(std::move(e));
}

Client::Client() : pool_(std::make_unique<Pool>()) {}
Client::~Client() = default;

std::shared_ptr<Client> Client::create() { return std::shared_ptr<Client>(new Client()); }

ostrel::Result<Response, HttpError> Client::send(const Request& request) { return send_on(pool_.get(), request); }

ostrel::Result<long, HttpError> Client::stream(const Request& request, const StreamHandlers& handlers) {
  return stream_on(pool_.get(), request, handlers);
}

}  // namespace mirvane::net
