// The request routine that every sign-in exchange uses: sends one request on the given client
// with the reply body capped and the client's 10 s idle limit, tests no status, and reads the
// whole body as the exchange's reply record. Every failure is the MirvaneError kind Http:
//   "error sending request for url ({url})"  the request could not be sent, or no reply head came
//                                            within the idle limit
//   "request or response body error"         the reply body broke off before its end (the
//                                            connection ended, or no byte came within the limit)
//   "error decoding response body"           the body exceeded the cap, or arrived whole and is
//                                            not the record (the cause names the record and the
//                                            fault's position, never the body's content)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "mirvane/json/json.h"
#include "mirvane/net/http.h"
#include "platform/result.h"

namespace mirvane::auth {

// The most bytes of a sign-in reply read into memory.
inline constexpr std::size_t SIGN_IN_REPLY_CAP = std::size_t{1} << 20;

inline constexpr std::string_view DECODE_TEXT = "error decoding response body";
inline constexpr std::string_view BODY_ERROR_TEXT = "request or response body error";

// Sends `request` (its max_body lowered to the cap) on `client`.
ostrel::Result<net::Response, MirvaneError> send_capped(net::Client& client, net::Request request);

// A POST of `json_body` with Content-Type "application/json" and no other header of its own.
ostrel::Result<net::Response, MirvaneError> post_json(net::Client& client, const std::string& url,
                                                     std::string json_body);

// The decode failure for a reply that is not record `record_name`.
MirvaneError decode_failure(std::string_view record_name, const json::JsonError& fault);

// Reads the reply body as record T.
template <class T>
ostrel::Result<T, MirvaneError> read_reply(const net::Response& response, std::string_view record_name) {
  auto parsed = json::parse_json<T>(response.body);
  if (!parsed) return ostrel::fail(decode_failure(record_name, parsed.error()));
  return std::move(*parsed);
}

// read_reply as the step after a request: post_json(...).and_then(reply_as<T>("Name")).
template <class T>
auto reply_as(std::string_view record_name) {
  return [record_name](const net::Response& response) { return read_reply<T>(response, record_name); };
}

}  // namespace mirvane::auth
