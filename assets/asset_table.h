// The front end's files, carried inside the program as brotli streams, and the way the shell serves
// them to the web view. The table itself is generated at build time from the built front end
// (tools/embed_assets.cpp); this header is all the rest of the program sees of it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::assets {

// One file of the built front end.
struct AssetEntry {
  std::string_view path;      // "/" + the file's path inside the dist folder, "/" between names
  const char* data;           // one brotli stream that decodes to exactly the file's bytes
  std::size_t stored_size;    // exact length of `data`
  std::size_t decoded_size;   // length of the file; a stream decoding to any other length is corrupt
};

struct ServedAsset {
  std::string bytes;
  std::string content_type;
};

// Receives the debug lines that serving writes before each fallback candidate.
using FallbackLog = std::function<void(std::string_view line)>;

// A read-only table of entries sorted by path (byte order), plus the script hashes of its script
// modules. The generated source defines the program's table as a constant of this type; tests make
// their own tables from fixture folders or by hand.
class AssetTable {
 public:
  constexpr AssetTable(std::span<const AssetEntry> sorted_entries, std::span<const std::string_view> script_hashes)
      : entries_(sorted_entries), script_hashes_(script_hashes) {}

  std::span<const AssetEntry> entries() const { return entries_; }

  // Exact, case-sensitive match of the whole path; nullptr when no entry has it.
  const AssetEntry* find(std::string_view key) const;

  // The decoded bytes of the entry with this path, freshly decoded on every call; nothing when no
  // entry has the path or its stream does not decode.
  std::optional<std::string> get_by_path(std::string_view key) const;

  // The whole page-request algorithm for the path part of an application URL: normalise, look up,
  // fall back to key.html, key/index.html and the entry page, and pick the content type. Nothing
  // when not even the entry page can be served.
  std::optional<ServedAsset> serve_request(std::string_view url_path, const FallbackLog& log = {}) const;

  // The "'sha256-<base64>'" sources of every script module, sorted by module path. The same list
  // applies to every page.
  std::vector<std::string> script_hashes(std::string_view page_path) const;

 private:
  std::span<const AssetEntry> entries_;
  std::span<const std::string_view> script_hashes_;
};

// The table compiled into the program (defined by the generated source).
const AssetTable& embedded_table();

// The same operations on the program's own table.
std::optional<std::string> get_by_path(std::string_view key);
std::optional<ServedAsset> serve_request(std::string_view url_path);
std::vector<std::string> script_hashes(std::string_view page_path);

// Building blocks, exposed for the generator and for tests.

// Decodes one complete brotli stream. `capacity_hint` sizes the first output buffer. Nothing when
// the stream is invalid, ends early, or is followed by stray bytes.
std::optional<std::string> brotli_decode(std::string_view stream, std::size_t capacity_hint);

// Percent-decodes a URL path and reads the bytes as UTF-8, each invalid sequence becoming U+FFFD.
// A "%" not followed by two hexadecimal digits stays as it is.
std::string percent_decode_lossy(std::string_view path);

// The content type for serving `bytes` under `path`: recognisable leading bytes first (never for
// ".svg" paths), then the path's extension, then "text/html".
std::string content_type_for(std::string_view path, std::string_view bytes);

}  // namespace ostrel::assets
