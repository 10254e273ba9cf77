#pragma once

#include "mirvane/json/registry.h"

namespace ostrel::tools {

// Registers every record kind that ostrel-record knows.
void register_all_records(mirvane::json::RecordRegistry& registry);

}  // namespace ostrel::tools
