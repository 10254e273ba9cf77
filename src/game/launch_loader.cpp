#include "src/game/launch_loader.h"

#include "mirvane/loader/processors.h"
#include "mirvane/loader/select.h"

namespace ostrel::game {

namespace {

class PendingLoader final : public mirvane::loader::Loader {
 public:
  explicit PendingLoader(std::unique_ptr<mirvane::loader::Loader> loader) : loader_(std::move(loader)) {}

  mirvane::loader::MergeResult merge(const mirvane::install::Config&, mirvane::version_json::VersionMeta,
                                     mirvane::install::GameEventEmitter*) const override {
    return fail(mirvane::MirvaneError::fail(std::string(kLoaderPendingText)));
  }
  std::string version() const override { return loader_->version(); }

 private:
  std::unique_ptr<mirvane::loader::Loader> loader_;
};

}  // namespace

Result<std::unique_ptr<mirvane::loader::Loader>, std::string> select_launch_loader(std::string_view name,
                                                                                  std::string_view version) {
  auto loader = mirvane::loader::select_mod_loader(name, version);
  if (!loader || kNeoForgeReady) return loader;
  return pending_loader(std::move(*loader));
}

std::unique_ptr<mirvane::loader::Loader> pending_loader(std::unique_ptr<mirvane::loader::Loader> loader) {
  return std::make_unique<PendingLoader>(std::move(loader));
}

mirvane::install::InstallOptions launch_install_options() {
  mirvane::install::InstallOptions options;
  if (kNeoForgeReady) options.processors = &mirvane::loader::run_processors_step;
  return options;
}

}  // namespace ostrel::game
