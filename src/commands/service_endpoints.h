// The outside services' base addresses that the command bodies hand to the installer library:
// the published hosts until the program's start-up sets the environment's
// (Endpoints::from_environment), or a test sets its fakes.
#pragma once

#include "mirvane/core/endpoints.h"

namespace ostrel::commands {

// The addresses in force now.
mirvane::Endpoints service_endpoints();

// Replaces them for every later command call.
void set_service_endpoints(mirvane::Endpoints endpoints);

}  // namespace ostrel::commands
