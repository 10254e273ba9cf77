// The fake release API: answers "/repos/{owner}/{name}/releases/latest" for the repositories it
// is given, keeps the request target and headers of every request, and the fakeworld service
// "release" that serves a newer release of the launcher under OSTREL_RELEASE_API_URL.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/fakeworld/fake_server.h"
#include "tests/fakeworld/services.h"

namespace fakeworld {

// One asset of a fake release.
struct FakeAsset {
  std::string name;
  std::string url;
  std::uint64_t size = 0;
};

// The JSON of a release as the real API shapes it (with members the launcher does not keep:
// id, html_url, draft, prerelease, author, asset ids and content types). `body` none: no member.
std::string release_json(const std::string& tag, const std::vector<FakeAsset>& assets,
                         const std::optional<std::string>& body = std::string("Fixes and new things."),
                         const std::string& name = "");

class ReleaseApi {
 public:
  ReleaseApi();

  FakeServer& server() { return server_; }
  // "http://127.0.0.1:PORT", the value of OSTREL_RELEASE_API_URL.
  std::string base_url() const { return server_.base_url(); }

  // Answers the latest release of `owner`/`name` (given as they appear in the request target,
  // i.e. percent-encoded) with `body` and `status`. Other repositories get 404 with the API's
  // JSON error body.
  void set_latest(const std::string& owner, const std::string& name, std::string body, int status = 200);

  // What one request carried.
  struct Seen {
    std::string target;  // as sent, not decoded: "/repos/ostrel/ostrel-launcher/releases/latest"
    std::multimap<std::string, std::string> headers;  // names lower-cased
    std::optional<std::string> header(const std::string& lower_name) const;
  };
  std::vector<Seen> requests() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::pair<int, std::string>> answers_;  // by target
  std::vector<Seen> seen_;
  FakeServer server_;  // last: it stops serving before the answers and the record of requests go
};

// The fakeworld service "release" (OSTREL_RELEASE_API_URL): for the repository
// "ostrel-launcher"/"ostrel-launcher" (the front end's), a release "v9.9.9" with a Windows
// installer asset.
std::unique_ptr<Service> start_release_service(ServiceContext& context);

}  // namespace fakeworld
