/*
 * Compares the content server's manifest with the local copy in the meta folder, then checks that
 * each managed entry's target exists. Without a local copy, the fetched manifest is saved as one
 * and the answer is true.
 */
#include "mirvane/modpack/check.h"

#include <system_error>

#include "mirvane/modpack/fetch.h"
#include "platform/fs.h"

namespace mirvane::modpack {

namespace fs = std::filesystem;

ostrel::Result<bool, MirvaneError> check_manifest_update(const ModpackFolders& folders, const Endpoints& endpoints) {
  const fs::path local_copy = local_manifest_path(folders.meta);
  if (!ostrel::file_metadata(local_copy)) {
    auto made = ostrel::create_dir_all(local_copy.parent_path());
    if (!made) return ostrel::fail(MirvaneError::io(made.error().display()));
    auto remote = fetch_manifest(endpoints);
    if (!remote) return ostrel::fail(std::move(remote).error());
    auto written = ostrel::write_file_atomic(local_copy, serialize_manifest(*remote));
    if (!written) return ostrel::fail(MirvaneError::io(written.error().display()));
    return true;
  }

  // Fetched before the local copy is read, so a fetch failure is answered first.
  auto remote = fetch_manifest(endpoints);
  if (!remote) return ostrel::fail(std::move(remote).error());
  auto bytes = ostrel::read_file(local_copy);
  if (!bytes) return ostrel::fail(MirvaneError::io(bytes.error().display()));
  auto local = deserialize_manifest(*bytes);
  if (!local) return ostrel::fail(MirvaneError::json(local.error().display()));

  if (remote->version != local->version) return true;
  for (const FileEntry* entry : managed_entries(*remote)) {
    auto target = entry_target_path(folders.instance, *entry);
    // Entries without a target are skipped rather than counted as missing.
    if (!target) continue;
    if (!ostrel::file_metadata(*target)) return true;
  }
  return false;
}

}  // namespace mirvane::modpack
