#include "tests/fakeworld/services.h"

namespace fakeworld {

// Each service file's start function.
#define FAKEWORLD_SERVICE(name) std::unique_ptr<Service> start_##name##_service(ServiceContext&);
#include "tests/fakeworld/services.inc"
#undef FAKEWORLD_SERVICE

const std::vector<ServiceEntry>& registered_services() {
#define FAKEWORLD_SERVICE(name) ServiceEntry{#name, &start_##name##_service},
  static const std::vector<ServiceEntry> entries = {
#include "tests/fakeworld/services.inc"
  };
#undef FAKEWORLD_SERVICE
  return entries;
}

}  // namespace fakeworld
