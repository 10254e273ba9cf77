#include "mirvane/modpack/fetch.h"

#include "mirvane/net/http.h"

namespace mirvane::modpack {

ostrel::Result<Manifest, std::string> fetch_manifest(const Endpoints& endpoints) {
  net::Request request;
  request.url = modpack_manifest_url(endpoints);
  auto response = net::send(request);
  if (!response) return ostrel::fail(response.error().display());
  auto manifest = deserialize_manifest(response->body);
  if (!manifest) return ostrel::fail(manifest.error().display());
  return std::move(*manifest);
}

}  // namespace mirvane::modpack
