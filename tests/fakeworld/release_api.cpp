#include "tests/fakeworld/release_api.h"

#include <cctype>
#include <utility>

namespace fakeworld {

namespace {

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

constexpr const char* kNotFound =
    "{\"message\":\"Not Found\",\"documentation_url\":\"https://docs.example/rest\",\"status\":\"404\"}";

}  // namespace

std::string release_json(const std::string& tag, const std::vector<FakeAsset>& assets,
                         const std::optional<std::string>& body, const std::string& name) {
  std::string out = "{\"url\":\"https://api.example/repos/x/y/releases/1\",\"id\":1,\"tag_name\":" + json_string(tag) +
                    ",\"target_commitish\":\"main\",\"name\":" + json_string(name.empty() ? "Release " + tag : name) +
                    ",\"draft\":false,\"prerelease\":false,\"author\":{\"login\":\"ostrel-bot\",\"id\":7}," +
                    "\"created_at\":\"2024-11-01T10:00:00Z\",\"published_at\":\"2024-11-02T10:00:00Z\",\"assets\":[";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    if (i) out += ',';
    out += "{\"id\":" + std::to_string(100 + i) + ",\"name\":" + json_string(assets[i].name) +
           ",\"content_type\":\"application/octet-stream\",\"size\":" + std::to_string(assets[i].size) +
           ",\"download_count\":3,\"browser_download_url\":" + json_string(assets[i].url) + "}";
  }
  out += "]";
  if (body) out += ",\"body\":" + json_string(*body);
  out += "}";
  return out;
}

std::optional<std::string> ReleaseApi::Seen::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

ReleaseApi::ReleaseApi() {
  server_.route("GET", "/repos/", [this](const httplib::Request& req, httplib::Response& res) {
    Seen seen;
    seen.target = req.target;
    for (const auto& [k, v] : req.headers) seen.headers.emplace(lower(k), v);
    std::pair<int, std::string> answer{404, kNotFound};
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(std::move(seen));
      auto it = answers_.find(req.target);
      if (it != answers_.end()) answer = it->second;
    }
    res.status = answer.first;
    res.set_content(answer.second, "application/json; charset=utf-8");
  });
}

void ReleaseApi::set_latest(const std::string& owner, const std::string& name, std::string body, int status) {
  std::lock_guard lock(mutex_);
  answers_["/repos/" + owner + "/" + name + "/releases/latest"] = {status, std::move(body)};
}

std::vector<ReleaseApi::Seen> ReleaseApi::requests() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

namespace {

class ReleaseService : public Service {
 public:
  // The repository the front end asks about (its releaseRepoOwner and releaseRepoName).
  ReleaseService() {
    api.set_latest("ostrel-launcher", "ostrel-launcher",
                   release_json("v9.9.9", {{"Ostrel-Launcher_9.9.9_x64-setup.exe",
                                            api.server().url("/downloads/Ostrel-Launcher_9.9.9_x64-setup.exe"), 4096}}));
  }
  std::vector<std::pair<std::string, std::string>> variables() const override {
    return {{"OSTREL_RELEASE_API_URL", api.base_url()}};
  }
  ReleaseApi api;
};

}  // namespace

std::unique_ptr<Service> start_release_service(ServiceContext&) { return std::make_unique<ReleaseService>(); }

}  // namespace fakeworld
