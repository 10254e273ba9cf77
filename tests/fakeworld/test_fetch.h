// One blocking HTTP request with libcurl (the launcher's HTTP library) for the fakeworld tests, so
// that the fakes' answers and faults are seen as the launcher will see them.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

namespace fakeworld {

struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  double seconds = 0;
};

// One GET (a POST when `post` is not empty) without proxy; `limit_ms` bounds the whole request
// (0: no limit).
inline Fetched fetch(const std::string& url, long limit_ms = 0, const std::string& post = {}) {
  Fetched f;
  CURL* c = curl_easy_init();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
    static_cast<std::string*>(out)->append(p, s * n);
    return s * n;
  });
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &f.body);
  if (limit_ms > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limit_ms);
  if (!post.empty()) curl_easy_setopt(c, CURLOPT_POSTFIELDS, post.c_str());
  auto start = std::chrono::steady_clock::now();
  f.code = curl_easy_perform(c);
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &f.status);
  curl_easy_cleanup(c);
  return f;
}

}  // namespace fakeworld
