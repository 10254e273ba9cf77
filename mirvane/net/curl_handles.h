// Owners of libcurl handles and the request settings shared by the HTTP client and the download
// engine. Internal to mirvane/net.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "mirvane/net/http.h"

namespace mirvane::net::detail {

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// curl_global_init, once per process, before the first handle.
void global_init();

// A new multi handle, or null when libcurl cannot make one.
MultiPtr new_multi();

// An easy handle with the client's defaults: proxies from the environment, at most 10
// redirects, no Accept-Encoding (bodies arrive as sent), http and https only, no signals.
// `headers` is kept alive by the caller for as long as the transfer runs.
EasyPtr new_easy(const Request& request, SlistPtr& headers, char* error_buffer);

// Tells when the head of the final response has ended. libcurl hands every line of every head
// to the header callback, each line whole; `line` looks only for the empty line that ends a head
// and then asks libcurl about that response: it is the final one unless it is an interim answer
// (status below 200; a proxy's CONNECT answer leaves the status at 0) or a redirect that libcurl
// follows (a 3xx status with a Location that is not empty). The status and the headers themselves
// come from libcurl (CURLINFO_RESPONSE_CODE, final_headers).
struct HeadState {
  bool complete = false;  // the final head has ended: what comes next is the body

  void line(CURL* easy, std::string_view text);
};

// The headers of the last response that libcurl read (the final one: not those of interim
// answers, redirects, a proxy's CONNECT answer or trailers), in the order received.
std::vector<Header> final_headers(CURL* easy);

// "error sending request for url ({url})".
HttpError send_error(const std::string& url);
// "error decoding response body".
HttpError decode_error();

// The connection caches of a Client: each request borrows one multi handle, so connections are
// reused without two threads ever touching one cache.
struct Pool {
  std::mutex mutex;
  std::vector<MultiPtr> idle;

  MultiPtr take();
  void give_back(MultiPtr multi);
};

// Borrows a multi handle from a pool for one scope (or owns a fresh one when there is no pool).
class BorrowedMulti {
 public:
  explicit BorrowedMulti(Pool* pool) : pool_(pool), multi_(pool ? pool->take() : new_multi()) {}
  ~BorrowedMulti() {
    if (pool_ && multi_) pool_->give_back(std::move(multi_));
  }
  BorrowedMulti(const BorrowedMulti&) = delete;
  BorrowedMulti& operator=(const BorrowedMulti&) = delete;
  CURLM* get() const { return multi_.get(); }

 private:
  Pool* pool_;
  MultiPtr multi_;
};

}  // namespace mirvane::net::detail

namespace mirvane::net {
struct Client::Pool : detail::Pool {};
}  // namespace mirvane::net
