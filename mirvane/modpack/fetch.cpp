/*
 * Builds the manifest URL from the endpoints, sends one request and reads the body as a manifest,
 * turning transport failures into HTTP errors and reader failures into JSON errors.
 */
#include "mirvane/modpack/fetch.h"

#include "mirvane/net/http.h"

namespace mirvane::modpack {

ostrel::Result<Manifest, MirvaneError> fetch_manifest(const Endpoints& endpoints) {
  net::Request request;
  request.url = modpack_manifest_url(endpoints);
  auto response = net::send(request);
  if (!response) return ostrel::fail(MirvaneError::http(response.error().display()));
  return deserialize_manifest(response->body).transform_error([](const json::JsonError& e) {
    return MirvaneError::json(e.display());
  });
}

}  // namespace mirvane::modpack
