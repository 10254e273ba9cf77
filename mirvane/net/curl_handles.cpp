#include "mirvane/net/curl_handles.h"

#include <strings.h>

#include <cstring>

namespace mirvane::net::detail {

void global_init() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

MultiPtr new_multi() {
  global_init();
  return MultiPtr(curl_multi_init());
}

EasyPtr new_easy(const Request& request, SlistPtr& headers, char* error_buffer) {
  global_init();
  EasyPtr easy(curl_easy_init());
  if (!easy) return easy;
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // No CURLOPT_ACCEPT_ENCODING: no Accept-Encoding is sent and bodies are passed on as they come.
  // No CURLOPT_PROXY: libcurl takes http_proxy, https_proxy, all_proxy and no_proxy from the
  // environment.
  if (error_buffer) {
    error_buffer[0] = '\0';
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  }

  curl_slist* list = nullptr;
  for (const Header& header : request.headers) {
    // "Name:" alone would remove a header of libcurl's; "Name;" sends it empty.
    std::string line = header.name + (header.value.empty() ? ";" : ": " + header.value);
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = next;
  }
  if (request.body) {
    // libcurl would add "Expect: 100-continue" to large bodies and wait for an answer to it.
    curl_slist* next = curl_slist_append(list, "Expect:");
    if (next) list = next;
  }
  headers.reset(list);
  if (list) curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);

  if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
  } else if (request.method != "GET" || request.body) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.body) {
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
  }
  return easy;
}

void HeadState::line(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.starts_with("HTTP/")) {
    // A new response (after a redirect or an interim 1xx): its head replaces the last one.
    headers.clear();
    complete = false;
    location = false;
    status = 0;
    auto space = text.find(' ');
    if (space != std::string_view::npos) {
      for (std::size_t i = space + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        status = status * 10 + (text[i] - '0');
    }
    return;
  }
  if (text.empty()) {
    bool followed = location && status >= 300 && status < 400 && status != 304;
    if (status >= 200 && !followed) complete = true;
    return;
  }
  auto colon = text.find(':');
  if (colon == std::string_view::npos) return;
  std::string_view name = text.substr(0, colon);
  std::string_view value = text.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (name.size() == 8 && strncasecmp(name.data(), "location", 8) == 0) location = true;
  headers.push_back(Header{std::string(name), std::string(value)});
}

HttpError send_error(const std::string& url) {
  HttpError e;
  e.kind = HttpError::Kind::Send;
  e.text = "error sending request for url (" + url + ")";
  return e;
}

HttpError decode_error() {
  HttpError e;
  e.kind = HttpError::Kind::Decode;
  e.text = "error decoding response body";
  return e;
}

MultiPtr Pool::take() {
  {
    std::lock_guard lock(mutex);
    if (!idle.empty()) {
      MultiPtr m = std::move(idle.back());
      idle.pop_back();
      return m;
    }
  }
  return new_multi();
}

void Pool::give_back(MultiPtr multi) {
  std::lock_guard lock(mutex);
  idle.push_back(std::move(multi));
}

}  // namespace mirvane::net::detail
