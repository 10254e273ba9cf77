// The application/x-www-form-urlencoded serializer of the URL Standard, for the token requests'
// bodies and the authorization link's query: ASCII letters, digits, "*", "-", "." and "_" stay,
// a space becomes "+", every other byte becomes "%" and two upper-case hex digits.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mirvane/auth/secret.h"

namespace mirvane::auth {

// One key and value. Codes and tokens come as Secrets; the encoded form is a Secret too.
struct FormPair {
  std::string key;
  Secret value;
};
using FormPairs = std::vector<FormPair>;

// Appends `text` encoded as one form key or value.
void append_form_encoded(std::string& out, std::string_view text);

// "k1=v1&k2=v2", pairs in their order.
Secret encode_form(const FormPairs& pairs);

}  // namespace mirvane::auth
