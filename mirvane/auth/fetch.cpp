/*
 * Wraps the HTTP client for sign-in exchanges, turning its failures and JSON decode faults into
 * Http errors whose texts never include reply content.
 */
#include "mirvane/auth/fetch.h"

#include <algorithm>

namespace mirvane::auth {

ostrel::Result<net::Response, MirvaneError> send_capped(net::Client& client, net::Request request) {
  // min keeps a smaller cap already set on the request.
  request.max_body = std::min(request.max_body, SIGN_IN_REPLY_CAP);
  auto response = client.send(request);
  if (!response) {
    const net::HttpError& e = response.error();
    // A broken body gets the fixed text rather than the client's own.
    return ostrel::fail(MirvaneError::http(e.broken_body ? std::string(BODY_ERROR_TEXT) : e.text));
  }
  return std::move(*response);
}

ostrel::Result<net::Response, MirvaneError> post_json(net::Client& client, const std::string& url,
                                                     std::string json_body) {
  net::Request request;
  request.method = "POST";
  request.url = url;
  request.headers.push_back({"Content-Type", "application/json"});
  request.body = std::move(json_body);
  return send_capped(client, std::move(request));
}

MirvaneError decode_failure(std::string_view record_name, const json::JsonError& fault) {
  std::string cause = "the reply is not a ";
  cause += record_name;
  // The position is added only when the JSON fault has one.
  if (fault.has_position()) {
    cause += " (fault at line " + std::to_string(fault.line) + " column " + std::to_string(fault.column) + ")";
  }
  return MirvaneError(ErrorKind::Http, std::string(DECODE_TEXT), std::move(cause));
}

}  // namespace mirvane::auth
