// Pieces shared by the engine's own source files (not for other users).
#pragma once

#include <string>
#include <string_view>

#include "mirvane/json/value.h"

namespace mirvane::json::detail {

// string "te\"xt": quotation marks and backslashes preceded by a backslash.
std::string unexpected_string(std::string_view s);
// Sorts one object's members by key (byte order), keeping the last of each repeated key.
void sort_object_members(Value::Object& obj);

}  // namespace mirvane::json::detail
