/*
 * Serves the embedded front end. Entries are found by binary search on their sorted paths, and
 * each stored brotli stream is decoded afresh on every request and checked against its recorded
 * length. serve_request adds URL normalisation, fallback candidates and a content type. The type
 * comes from leading-byte signatures, then a fixed extension table, then defaults to text/html.
 */
#include "assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/percent.h"
#include "platform/utf8.h"

namespace ostrel::assets {

namespace {

constexpr std::size_t k_chunk = 4096;

// Lets unique_ptr free the decoder state on every return path of brotli_decode.
struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

bool starts_with_bytes(std::string_view bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.compare(0, magic.size(), magic) == 0;
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_html_whitespace(unsigned char c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

// An HTML document is recognised the way browsers sniff one: optional leading whitespace, then one
// of the usual opening tags (case-insensitive) ended by a space or ">".
bool looks_like_html(std::string_view bytes) {
  static constexpr std::array<std::string_view, 17> k_openers = {
      "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
      "<A",             "<STYLE", "<TITLE", "<B",    "<BODY",   "<BR",  "<P",   "<!--"};
  std::size_t i = 0;
  while (i < bytes.size() && is_html_whitespace(static_cast<unsigned char>(bytes[i]))) ++i;
  const std::string_view rest = bytes.substr(i);
  for (std::string_view opener : k_openers) {
    // At least one byte past the opener is needed to check the terminator, so "<p" alone is not
    // HTML but "<p>" is.
    if (rest.size() <= opener.size()) continue;
    bool same = true;
    // Input is upper-cased before comparing, so "<Html " matches "<HTML"; the openers must stay
    // upper-case.
    for (std::size_t k = 0; k < opener.size() && same; ++k) same = ascii_upper(rest[k]) == opener[k];
    if (!same) continue;
    const char after = rest[opener.size()];
    if (after == ' ' || after == '>') return true;
  }
  return false;
}

// Content recognisable by its leading bytes; empty when nothing matches.
std::string_view sniff_content_type(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (starts_with_bytes(bytes, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
  if (starts_with_bytes(bytes, "GIF87a"sv) || starts_with_bytes(bytes, "GIF89a"sv)) return "image/gif";
  if (bytes.size() >= 12 && starts_with_bytes(bytes, "RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv) return "image/webp";
  if (starts_with_bytes(bytes, "wOFF"sv)) return "font/woff";
  if (starts_with_bytes(bytes, "wOF2"sv)) return "font/woff2";
  // The sv literal keeps the embedded NUL, so four bytes are compared; a plain char literal would
  // yield an empty view that matches any input.
  if (starts_with_bytes(bytes, "\0asm"sv)) return "application/wasm";
  if (looks_like_html(bytes)) return "text/html";
  return {};
}

std::string_view type_from_extension(std::string_view path) {
  // Only the last path component's extension counts: "/v1.2/app" has none, because the dot search
  // starts after the last slash.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  // Extensions compare case-insensitively, so "LOGO.PNG" finds "png".
  std::transform(ext.begin(), ext.end(), ext.begin(), ascii_lower);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> k_types = {{
      {"css", "text/css"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"html", "text/html"},
      {"htm", "text/html"},
      {"svg", "image/svg+xml"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"ico", "image/vnd.microsoft.icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain"},
      {"csv", "text/csv"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
  }};
  for (const auto& [e, type] : k_types) {
    if (e == ext) return type;
  }
  return {};
}

}  // namespace

std::optional<std::string> brotli_decode(std::string_view stream, std::size_t capacity_hint) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  std::string out;
  out.reserve(capacity_hint);
  std::array<std::uint8_t, k_chunk> buffer;
  std::size_t pos = 0;

  for (;;) {
    // At most 4096 input bytes go in per slice. An empty stream gives a zero slice, the decoder
    // asks for more input, and the NEEDS_MORE_INPUT case returns nothing.
    const std::size_t slice = std::min(k_chunk, stream.size() - pos);
    const auto* next_in = reinterpret_cast<const std::uint8_t*>(stream.data() + pos);
    std::size_t avail_in = slice;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    // Drains output 4096 bytes at a time until the decoder has no more to give for this slice.
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      std::uint8_t* next_out = buffer.data();
      std::size_t avail_out = buffer.size();
      result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
      out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - avail_out);
      if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && avail_in > 0) {
        result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;  // keep feeding the rest of this slice
      }
    }
    // Advances by what the decoder consumed; a 10000-byte stream goes in as slices of 4096, 4096
    // and 1808 bytes.
    pos += slice - avail_in;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // The stream is complete; bytes after it mean the entry is not what the generator wrote.
        if (pos != stream.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (pos >= stream.size()) return std::nullopt;  // the stream ended early
        break;
      default:
        return std::nullopt;
    }
  }
}

std::string percent_decode_lossy(std::string_view path) { return utf8_lossy(percent_decode(path)); }

std::string content_type_for(std::string_view path, std::string_view bytes) {
  // Only a lower-case ".svg" suffix skips sniffing, so SVG text that begins with an HTML-like tag
  // or comment is still typed by its extension.
  const bool svg = path.size() >= 4 && path.substr(path.size() - 4) == ".svg";
  if (!svg) {
    if (std::string_view sniffed = sniff_content_type(bytes); !sniffed.empty()) return std::string(sniffed);
  }
  if (std::string_view by_name = type_from_extension(path); !by_name.empty()) return std::string(by_name);
  // Used when there are no known leading bytes and no known extension, so "/about" holding plain
  // text is served as text/html.
  return "text/html";
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  // Binary search requires entries_ to be sorted by path in byte order, the same order
  // std::string_view's operator< uses.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.path < k; });
  if (it == entries_.end() || it->path != key) return nullptr;
  return &*it;
}

std::optional<std::string> AssetTable::get_by_path(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  // The stored size serves as the first output reservation; the length check below rejects streams
  // that decode to the wrong size.
  auto decoded = brotli_decode(std::string_view(entry->data, entry->stored_size), entry->stored_size);
  if (!decoded || decoded->size() != entry->decoded_size) return std::nullopt;
  return decoded;
}

std::optional<ServedAsset> AssetTable::serve_request(std::string_view url_path, const FallbackLog& log) const {
  // Example: "/docs/" loses its trailing slash, decodes to "/docs", becomes "docs" and is looked
  // up as "/docs"; "/" and "" both end up as "index.html".
  if (!url_path.empty() && url_path.back() == '/') url_path.remove_suffix(1);
  std::string path = percent_decode_lossy(url_path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  std::optional<std::string> bytes = get_by_path("/" + path);
  const std::array<std::pair<std::string, std::string>, 3> fallbacks = {{
      {"/" + path + ".html", path + ".html"},
      {"/" + path + "/index.html", path + "/index.html"},
      {"/index.html", "index.html"},
  }};
  // Candidates are tried in order only while nothing has been found, and a log line goes out
  // before each attempt. So "docs" matched by "/docs/index.html" logs two lines.
  for (const auto& [key, shown] : fallbacks) {
    if (bytes) break;
    if (log) log("Asset `" + path + "` not found; fallback to " + shown);
    bytes = get_by_path(key);
  }
  if (!bytes) return std::nullopt;

  ServedAsset served;
  // The type follows the requested path, not the candidate that matched, with the bytes deciding
  // first. An index.html served under "docs" has no extension, so it relies on sniffing or the
  // text/html default.
  served.content_type = content_type_for(path, *bytes);
  served.bytes = std::move(*bytes);
  return served;
}

std::vector<std::string> AssetTable::script_hashes(std::string_view /*page_path*/) const {
  // The page path is ignored; every call copies the whole list into new strings.
  return {script_hashes_.begin(), script_hashes_.end()};
}

}  // namespace ostrel::assets
