// The "game" service: the World (version meta, launcher meta, assets, libraries) with the
// default options. The library host has no variable: libraries are fetched by the profile's URLs.
#include <memory>

#include "tests/fakeworld/services.h"
#include "tests/fakeworld/world.h"

namespace fakeworld {

namespace {

class GameService : public Service {
 public:
  std::vector<std::pair<std::string, std::string>> variables() const override {
    return {{"OSTREL_VERSION_META_URL", world.version_meta().base_url()},
            {"OSTREL_LAUNCHER_META_URL", world.launcher_meta().base_url()},
            {"OSTREL_ASSETS_URL", world.assets().base_url()}};
  }
  mutable World world;
};

}  // namespace

std::unique_ptr<Service> start_game_service(ServiceContext&) { return std::make_unique<GameService>(); }

World* world_of(Service& service) {
  auto* game = dynamic_cast<GameService*>(&service);
  return game == nullptr ? nullptr : &game->world;
}

}  // namespace fakeworld
