#pragma once

#include "tests/tools/record_registry.h"

namespace ostrel::tools {

// Registers every record kind that ostrel-record knows.
void register_all_records(ostrel::testing::RecordRegistry& registry);

}  // namespace ostrel::tools
