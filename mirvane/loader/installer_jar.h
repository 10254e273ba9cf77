// The Forge and NeoForge installers: what tells the two apart (folders, file names, repository
// addresses), and the installer jar in the temporary folder, fetched from the loader's Maven
// repository and verified against the SHA-1 the repository publishes beside it ("{jar url}.sha1")
// before anything in it is used.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "mirvane/core/endpoints.h"
#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane::install {
class GameEventEmitter;
}
namespace mirvane::net {
class Client;
}

namespace mirvane::loader {

// One installer-based loader's fixed names.
struct InstallerFlavor {
  std::string_view name;            // "NeoForge", "Forge"
  std::string_view cache_folder;    // root/cache_folder/"profiles"/version id holds the two documents
  std::string_view jar_prefix;      // the jar is temporary folder/(jar_prefix + version id + ".jar")
  std::string_view extracts;        // "group:artifact" of the installer's data files in the libraries folder
  bool installer_by_version_id;     // the installer is named by the version id (Forge), else by the loader version
  std::string Endpoints::*maven;    // the repository's base address
  std::string_view path_template;   // below the base; "{loader_version}" stands for the installer version
};

// ".neoforge", "neoforge-", "com.pernath.mirvane:neoforge-installer-extracts", the loader version,
// "/releases/net/neoforged/neoforge/{loader_version}/neoforge-{loader_version}-installer.jar".
const InstallerFlavor& neoforge_installer();
// ".forge", "forge-", "com.pernath.mirvane:forge-installer-extracts", the version id,
// "/net/minecraftforge/forge/{loader_version}/forge-{loader_version}-installer.jar".
const InstallerFlavor& forge_installer();

// The jar's address: the flavour's base address and path, every "{loader_version}" replaced by
// `installer_version` as it is (no escaping, no second expansion).
std::string installer_url(const InstallerFlavor& flavor, const Endpoints& endpoints, std::string_view installer_version);

struct InstallerDownloadOptions {
  // The longest wait for the next byte of a body.
  std::chrono::milliseconds idle_timeout{10000};
};

// Makes sure `jar` holds the installer published at `url`:
// 1. fetches the published SHA-1 ("{url}.sha1": 40 hexadecimal digits, optionally followed by
//    white space and more text);
// 2. removes the temporaries of `jar` that killed runs left beside it (platform/temp_names.h),
//    then keeps an existing jar only when it is a regular file (not a link) owned by this user
//    that no other user may write, and its SHA-1 is the published one (no event then);
// 3. otherwise downloads `url` in one attempt to a temporary name beside `jar`, emitting
//    "SingleDownloadProgress" {jar path, bytes so far, content length or 0} after each piece,
//    checks the SHA-1 and renames the file onto `jar` (replacing what was there).
// Failures, as the player reads them:
//   the checksum or the jar cannot be requested   Http     -> "error sending request for url (...)"
//   the checksum is not published (status)        Fail     -> "Operation failed: no published SHA-1 for {url} (404 Not Found)"
//   the checksum is not a SHA-1                   Fail     -> "Operation failed: the published SHA-1 for {url} is not a SHA-1"
//   the jar's status is outside 200..299          Download -> "Download failed with status code: 404 Not Found"
//   no byte for the idle limit                    Timeout  -> "Timeout error"
//   the connection breaks in the body             Download -> "... Connection dead, no data for 3 seconds."
//   the bytes are not the published ones          Download -> "... SHA-1 mismatch for {url}: expected {hex}, got {hex}"
//   a folder or file cannot be made or renamed    IO
ostrel::Result<void, MirvaneError> ensure_installer_jar(const std::string& url, const std::filesystem::path& jar,
                                                        install::GameEventEmitter* emitter,
                                                        const std::shared_ptr<net::Client>& client,
                                                        const InstallerDownloadOptions& options = {});

// ensure_installer_jar of the NeoForge (Forge) installer `installer_version` on `endpoints`.
ostrel::Result<void, MirvaneError> download_neoforge_installer(const std::filesystem::path& jar,
                                                               std::string_view installer_version,
                                                               install::GameEventEmitter* emitter,
                                                               const std::shared_ptr<net::Client>& client,
                                                               const Endpoints& endpoints);
ostrel::Result<void, MirvaneError> download_forge_installer(const std::filesystem::path& jar,
                                                            std::string_view installer_version,
                                                            install::GameEventEmitter* emitter,
                                                            const std::shared_ptr<net::Client>& client,
                                                            const Endpoints& endpoints);

}  // namespace mirvane::loader
