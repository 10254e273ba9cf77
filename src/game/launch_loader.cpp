/*
 * Chooses the launch's mod loader and install options, both shaped by kNeoForgeReady. When it is
 * off, the selected loader is wrapped in a PendingLoader whose merge always fails, and the
 * processor step is cleared.
 */
#include "src/game/launch_loader.h"

#include "mirvane/archive/natives.h"
#include "mirvane/loader/select.h"

namespace ostrel::game {

namespace {

class PendingLoader final : public mirvane::install::Loader {
 public:
  explicit PendingLoader(std::unique_ptr<mirvane::install::Loader> loader) : loader_(std::move(loader)) {}

  mirvane::install::MergeResult merge(const mirvane::install::Config&, mirvane::version_json::VersionMeta,
                                     mirvane::install::GameEventEmitter*) const override {
    // Ignores the config, metadata and emitter: every merge fails the same way, whatever the
    // version.
    return fail(mirvane::MirvaneError::fail(std::string(kLoaderPendingText)));
  }
  std::string version() const override { return loader_->version(); }

 private:
  std::unique_ptr<mirvane::install::Loader> loader_;
};

}  // namespace

Result<std::unique_ptr<mirvane::install::Loader>, std::string> select_launch_loader(std::string_view name,
                                                                                  std::string_view version) {
  auto loader = mirvane::loader::select_mod_loader(name, version);
  // A selection error passes through unchanged; with the switch on, the selected loader is
  // returned unwrapped.
  if (!loader || kNeoForgeReady) return loader;
  return pending_loader(std::move(*loader));
}

std::unique_ptr<mirvane::install::Loader> pending_loader(std::unique_ptr<mirvane::install::Loader> loader) {
  return std::make_unique<PendingLoader>(std::move(loader));
}

mirvane::install::InstallOptions launch_install_options() {
  mirvane::install::InstallOptions options;
  options.natives = &mirvane::archive::fetch_and_extract_natives;
  // When the switch is on, processors keeps InstallOptions' default.
  if (!kNeoForgeReady) options.processors = nullptr;
  return options;
}

}  // namespace ostrel::game
