/*
 * Maps a loader name from the launch sequence to a boxed Loader, ignoring case for ASCII letters
 * only.
 */
#include "mirvane/loader/select.h"

#include "mirvane/loader/fabric/fabric.h"
#include "mirvane/loader/forge/forge.h"
#include "mirvane/loader/neoforge/neoforge.h"
#include "mirvane/loader/quilt/quilt.h"

namespace mirvane::loader {

ostrel::Result<std::unique_ptr<install::Loader>, std::string> select_mod_loader(std::string_view name, std::string_view version) {
  // Only ASCII letters can lower-case into these four names.
  std::string lower(name);
  // Bytes outside 'A' to 'Z' are left unchanged, so "FORGE" matches but any other byte must
  // already be in lower case.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string v(version);
  // At most one branch runs, so moving v in each of them is fine.
  if (lower == "forge") return box_forge_loader(std::move(v));
  if (lower == "quilt") return box_quilt_loader(std::move(v));
  if (lower == "neoforge") return box_neoforge_loader(std::move(v));
  if (lower == "fabric") return box_fabric_loader(std::move(v));
  return ostrel::fail("Unsupported mod loader: " + std::string(name));
}

}  // namespace mirvane::loader
