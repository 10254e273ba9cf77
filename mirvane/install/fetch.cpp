/*
 * Fetches and stores metadata documents. fetch_body sends a size-capped GET and maps transport
 * failures to MirvaneError kinds. refetch_error merges a failed fetch's error with the reason the
 * stored copy was rejected. write_json_file creates missing parent folders, then writes
 * atomically. The header's templates build on these three.
 */
#include "mirvane/install/fetch.h"

#include "mirvane/net/http.h"
#include "platform/fs.h"

namespace mirvane::install {

ostrel::Result<std::string, MirvaneError> fetch_body(const std::string& url, const std::shared_ptr<net::Client>& client,
                                                    std::chrono::milliseconds idle_timeout) {
  net::Request request;
  request.url = url;
  // `64 << 20` is 67,108,864 bytes.
  request.max_body = std::size_t{64} << 20;  // the largest document (the runtime listing) is far below
  request.idle_timeout = idle_timeout;
  // Uses the given client when there is one, otherwise the free net::send.
  auto response = client ? client->send(request) : net::send(request);
  if (!response) {
    // Only Timeout keeps its own kind; every other HTTP failure becomes Http with the error's
    // display text.
    if (response.error().kind == net::HttpError::Kind::Timeout) return ostrel::fail(MirvaneError::timeout());
    return ostrel::fail(MirvaneError::http(response.error().display()));
  }
  // The status code is never checked, so an error page's body is returned as the body.
  return std::move(response->body);
}

MirvaneError refetch_error(const MirvaneError& fetch_error, const std::filesystem::path& path, const MirvaneError& why) {
  // Keeps the fetch error's kind and source and only lengthens its text.
  return MirvaneError(fetch_error.kind(),
                      fetch_error.text() + " (stored copy " + path.string() + " does not read: " + why.display() + ")",
                      fetch_error.source());
}

ostrel::Result<void, MirvaneError> write_json_file(const std::filesystem::path& path, std::string_view json) {
  auto parent = path.parent_path();
  if (!parent.empty()) {
    auto meta = ostrel::file_metadata(parent);
    // Creates the folders when the parent is missing or is not a folder. If a file sits there,
    // create_dir_all's failure comes back as IO.
    if (!meta || !meta->is_dir) {
      if (auto r = ostrel::create_dir_all(parent); !r) return ostrel::fail(MirvaneError::io(r.error().display()));
    }
  }
  if (auto r = ostrel::write_file_atomic(path, json); !r) return ostrel::fail(MirvaneError::io(r.error().display()));
  return {};
}

}  // namespace mirvane::install
