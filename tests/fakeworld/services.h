// The registry of faked outside services that the standalone fakeworld program starts. A
// service is one file defining `start_<name>_service` plus one FAKEWORLD_SERVICE(<name>) line in
// services.inc (and its file in this folder's CMakeLists.txt).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fakeworld {

class FakeServer;
class World;

// One running fake service: it owns its servers and fixtures and stops them when destroyed.
class Service {
 public:
  virtual ~Service() = default;
  // The launcher's environment variables this service answers for, each with its base address
  // ("http://127.0.0.1:PORT", no path), in the order they are printed.
  virtual std::vector<std::pair<std::string, std::string>> variables() const = 0;
  // The server behind one of its variables, for faults set from outside; null when the service
  // does not hand it out.
  virtual FakeServer* server_of(const std::string& /*variable*/) { return nullptr; }
};

// What a service may use while it starts.
struct ServiceContext {
  // A folder of its own for fixtures, removed when the program ends.
  std::filesystem::path folder;
  // The game's world (version meta, launcher meta, assets, libraries), already serving; null for
  // the "game" service itself, which makes it.
  World* world = nullptr;
};

using StartService = std::unique_ptr<Service> (*)(ServiceContext&);

struct ServiceEntry {
  const char* name;
  StartService start;
};

// Every registered service, in services.inc order ("game" first).
const std::vector<ServiceEntry>& registered_services();

// The World behind the "game" service (null when `service` is another one).
World* world_of(Service& service);

}  // namespace fakeworld
