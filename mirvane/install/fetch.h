// Metadata documents: fetched and read as JSON (fetch_json), and the records the install keeps
// on disk written as compact JSON through a temporary file (write_json_file) and read back
// (read_json_file).
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "mirvane/json/json.h"
#include "mirvane/net/http.h"
#include "platform/fs.h"
#include "platform/result.h"

namespace mirvane::install {

// GETs `url` (no header of its own) with `client`, or with a request of its own when there is
// none, and gives the whole body whatever the status. Http with the client's text when it
// cannot be sent or its body cannot be read ("error sending request for url (...)"); Timeout
// when no byte came for `idle_timeout`, before the head or in the body.
ostrel::Result<std::string, MirvaneError> fetch_body(const std::string& url, const std::shared_ptr<net::Client>& client,
                                                    std::chrono::milliseconds idle_timeout = net::DEFAULT_IDLE_TIMEOUT);

// fetch_body, then `parse` on the body. A body that does not read as the document (an error
// page too) fails with Http "error decoding response body".
template <class T>
ostrel::Result<T, MirvaneError> fetch_json(const std::string& url, const std::shared_ptr<net::Client>& client,
                                           json::JsonResult<T> (*parse)(std::string_view),
                                           std::chrono::milliseconds idle_timeout = net::DEFAULT_IDLE_TIMEOUT) {
  auto body = fetch_body(url, client, idle_timeout);
  if (!body) return ostrel::fail(std::move(body).error());
  auto doc = parse(*body);
  if (!doc) return ostrel::fail(MirvaneError::http("error decoding response body"));
  return std::move(*doc);
}

// Writes `json` to `path` through a temporary file renamed over it, after creating the missing
// parent folders; IO on failure.
ostrel::Result<void, MirvaneError> write_json_file(const std::filesystem::path& path, std::string_view json);

// The error of a document fetched again because its stored copy at `path` did not read (`why`):
// `fetch_error` with " (stored copy {path} does not read: {why})" after its text.
MirvaneError refetch_error(const MirvaneError& fetch_error, const std::filesystem::path& path, const MirvaneError& why);

// The whole file at `path` as UTF-8 text, read with `parse`: IO when it cannot be read or is not
// UTF-8, Json with the reader's text when it is not the record.
template <class T>
ostrel::Result<T, MirvaneError> read_json_file(const std::filesystem::path& path,
                                               json::JsonResult<T> (*parse)(std::string_view)) {
  auto text = ostrel::read_text_file(path);
  if (!text) return ostrel::fail(MirvaneError::io(text.error().display()));
  auto record = parse(*text);
  if (!record) return ostrel::fail(MirvaneError::json(record.error().display()));
  return std::move(*record);
}

// The document stored at `path` when it reads with `parse`; otherwise (nothing there, or a copy
// that does not read) `fetch()`, which stores it again. When a stored copy did not read and
// `fetch` fails too, the error names the file (refetch_error).
template <class T, class Fetch>
ostrel::Result<T, MirvaneError> read_or_fetch(const std::filesystem::path& path,
                                              json::JsonResult<T> (*parse)(std::string_view), Fetch&& fetch) {
  if (!ostrel::file_metadata(path).ok()) return fetch();
  auto stored = read_json_file(path, parse);
  if (stored) return stored;
  auto fetched = fetch();
  if (!fetched) return ostrel::fail(refetch_error(fetched.error(), path, stored.error()));
  return fetched;
}

}  // namespace mirvane::install
