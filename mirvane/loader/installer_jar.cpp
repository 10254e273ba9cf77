/*
 * Holds the two installer flavours, builds a jar address from a flavour's template, and makes a
 * jar file match the SHA-1 the repository publishes beside it. ensure_installer_jar always fetches
 * that checksum first. It then either keeps the existing file or downloads a new one that is
 * verified against the checksum. The two download_* functions only pick the flavour and the
 * endpoints' base.
 */
#include "mirvane/loader/installer_jar.h"

#include "mirvane/install/download_job.h"
#include "mirvane/install/emitter.h"
#include "mirvane/net/download.h"
#include "mirvane/net/http.h"
#include "platform/fs.h"
#include "platform/temp_names.h"

namespace mirvane::loader {

namespace fs = std::filesystem;

const InstallerFlavor& neoforge_installer() {
  // The flavour is built once on first call (a function-local static), so callers may keep the
  // reference; false means NeoForge's installer is addressed by the loader version.
  static const InstallerFlavor flavor{
      "NeoForge",
      ".neoforge",
      "neoforge-",
      "com.pernath.mirvane:neoforge-installer-extracts",
      false,
      &Endpoints::neoforge_maven,
      "/releases/net/neoforged/neoforge/{loader_version}/neoforge-{loader_version}-installer.jar",
  };
  return flavor;
}

const InstallerFlavor& forge_installer() {
  // True: the Forge installer is addressed by the version id, and its template has no "/releases"
  // prefix.
  static const InstallerFlavor flavor{
      "Forge",
      ".forge",
      "forge-",
      "com.pernath.mirvane:forge-installer-extracts",
      true,
      &Endpoints::forge_maven,
      "/net/minecraftforge/forge/{loader_version}/forge-{loader_version}-installer.jar",
  };
  return flavor;
}

std::string installer_url(const InstallerFlavor& flavor, const Endpoints& endpoints, std::string_view installer_version) {
  static constexpr std::string_view kPlaceholder = "{loader_version}";
  // The pointer-to-member picks the Endpoints field that serves as base, so one function covers
  // both flavours.
  std::string url = endpoints.*flavor.maven;
  std::string_view rest = flavor.path_template;
  // The loop searches only the untouched template tail, never the built url, so a version that
  // itself contains the placeholder is not expanded again. Example: Forge with 1.20.1-47.2.0 gives
  // {forge_maven}/net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar.
  for (;;) {
    const std::size_t at = rest.find(kPlaceholder);
    if (at == std::string_view::npos) break;
    url.append(rest.substr(0, at));
    url.append(installer_version);
    rest.remove_prefix(at + kPlaceholder.size());
  }
  url.append(rest);
  return url;
}

namespace {

// Accepts exactly 40 hex digits in either case; the caller lower-cases them afterwards.
bool is_sha1_text(std::string_view s) {
  if (s.size() != 40) return false;
  for (char c : s) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// The SHA-1 the repository publishes for the jar at `url`.
ostrel::Result<std::string, MirvaneError> fetch_published_sha1(const std::string& url,
                                                                const std::shared_ptr<net::Client>& client,
                                                                const InstallerDownloadOptions& options) {
  net::Request request;
  request.url = url + ".sha1";
  // Caps the body accepted for what should be a one-line checksum file.
  request.max_body = 4096;
  request.idle_timeout = options.idle_timeout;
  auto response = client ? client->send(request) : net::send(request);
  if (!response) {
    const auto& e = response.error();
    // A timeout keeps its own error kind; every other transport failure becomes Http with the
    // library's text.
    if (e.kind == net::HttpError::Kind::Timeout) return ostrel::fail(MirvaneError::timeout());
    return ostrel::fail(MirvaneError::http(e.text));
  }
  if (!response->success())
    return ostrel::fail(MirvaneError::fail("no published SHA-1 for " + url + " (" + response->status_text() + ")"));
  std::string_view body = response->body;
  // Leading white space is skipped and only the first token is kept, so both a bare hash and a
  // "hash  filename" line read. An all-blank body leaves an empty token, which the 40-digit check
  // rejects.
  const std::size_t start = body.find_first_not_of(" \t\r\n");
  body = start == std::string_view::npos ? std::string_view{} : body.substr(start);
  const std::string_view first = body.substr(0, body.find_first_of(" \t\r\n"));
  if (!is_sha1_text(first))
    return ostrel::fail(MirvaneError::fail("the published SHA-1 for " + url + " is not a SHA-1"));
  std::string sha1(first);
  // Lower-cased so the expected value has one spelling whatever case the repository uses.
  for (char& c : sha1)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  return sha1;
}

// An existing jar counts only when nobody else can have put it there or changed it, and it holds
// the published bytes.
bool trusted_jar(const fs::path& jar, const std::string& sha1) {
  // A link, a file owned by another user or one others may write is not reused, even with the
  // right bytes; a file that cannot be hashed counts as absent too.
  if (!ostrel::is_private_regular_file(jar)) return false;
  auto have = file_sha1(jar);
  return have && install::sha1_matches(*have, sha1);
}

}  // namespace

ostrel::Result<void, MirvaneError> ensure_installer_jar(const std::string& url, const fs::path& jar,
                                                        install::GameEventEmitter* emitter,
                                                        const std::shared_ptr<net::Client>& client,
                                                        const InstallerDownloadOptions& options) {
  // The checksum comes first, so even an existing jar is measured against what is published now,
  // and a missing checksum fails before any download.
  auto sha1 = fetch_published_sha1(url, client, options);
  if (!sha1) return ostrel::fail(std::move(sha1).error());
  // The temporary folder is shared: only this jar's own temporaries are looked at.
  ostrel::remove_leftover_temporaries(jar.parent_path(), ostrel::Depth::Here, jar.filename().native());
  if (trusted_jar(jar, *sha1)) return {};

  net::DownloadSpec spec;
  spec.url = url;
  spec.dest = jar;
  spec.sha1 = *sha1;
  net::EngineOptions engine;
  // One transfer and one attempt: a failure reaches the caller without a retry.
  engine.max_in_flight = 1;
  engine.attempts = 1;
  engine.idle_timeout = options.idle_timeout;
  engine.client = client;
  net::DownloadCallbacks callbacks;
  // Progress events come only from a real download; the reuse path above emits none.
  callbacks.on_chunk = install::single_download_progress(emitter);
  return net::download_file(std::move(spec), engine, callbacks);
}

ostrel::Result<void, MirvaneError> download_neoforge_installer(const fs::path& jar, std::string_view installer_version,
                                                               install::GameEventEmitter* emitter,
                                                               const std::shared_ptr<net::Client>& client,
                                                               const Endpoints& endpoints) {
  return ensure_installer_jar(installer_url(neoforge_installer(), endpoints, installer_version), jar, emitter, client);
}

ostrel::Result<void, MirvaneError> download_forge_installer(const fs::path& jar, std::string_view installer_version,
                                                            install::GameEventEmitter* emitter,
                                                            const std::shared_ptr<net::Client>& client,
                                                            const Endpoints& endpoints) {
  return ensure_installer_jar(installer_url(forge_installer(), endpoints, installer_version), jar, emitter, client);
}

}  // namespace mirvane::loader
