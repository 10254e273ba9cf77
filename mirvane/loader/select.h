// select_mod_loader: the Loader for a loader name and version, as the launch sequence asks for it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mirvane/install/loader.h"
#include "platform/result.h"

namespace mirvane::loader {

// The name lower-cased, then "forge", "quilt", "neoforge" or "fabric" (whole text) gives that
// loader holding a copy of `version`. Any other name fails with
// "Unsupported mod loader: {name as given}".
ostrel::Result<std::unique_ptr<install::Loader>, std::string> select_mod_loader(std::string_view name, std::string_view version);

}  // namespace mirvane::loader
