#include "mirvane/net/curl_handles.h"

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

namespace {

// A header's value as libcurl keeps it, without the white space around it. libcurl before 8.6
// keeps the line end of a value that is empty ("Name:" gives "\r").
std::string_view value_of(const curl_header* h) {
  std::string_view value = h->value;
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
  return value;
}

// Whether the head just read has a Location that libcurl follows: the first one that is not
// empty.
bool has_location(CURL* easy) {
  curl_header* h = nullptr;
  if (curl_easy_header(easy, "Location", 0, CURLH_HEADER, -1, &h) != CURLHE_OK) return false;
  const std::size_t amount = h->amount;
  for (std::size_t i = 0; i < amount; ++i) {
    if (curl_easy_header(easy, "Location", i, CURLH_HEADER, -1, &h) == CURLHE_OK && !value_of(h).empty()) return true;
  }
  return false;
}

}  // namespace

void HeadState::line(CURL* easy, std::string_view text) {
  if (complete || (text != "\r\n" && text != "\n")) return;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return;
  if (status >= 300 && status < 400 && has_location(easy)) return;
  complete = true;
}

std::vector<Header> final_headers(CURL* easy) {
  std::vector<Header> headers;
  for (curl_header* h = nullptr; (h = curl_easy_nextheader(easy, CURLH_HEADER, -1, h)) != nullptr;)
    headers.push_back(Header{h->name, std::string(value_of(h))});
  return headers;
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
