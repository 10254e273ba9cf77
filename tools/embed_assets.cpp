// embed_assets: turns a built front-end folder into a C++ source that defines the program's asset
// table (see assets/asset_table.h).
//
//   embed_assets --dist <folder> --output <file.cpp> [--function <name>]
//
// Every regular file under the folder becomes one entry: its path ("/" + the path inside the folder,
// "/" between names), its bytes as one brotli stream and the exact lengths. Entries are sorted by
// path so the table can be searched by bisection. Every script module (".js", ".mjs") also yields a
// source "'sha256-<base64 of the SHA-256 of its bytes>'", listed in path order.
// The generated function is `const AssetTable& ostrel::assets::<name>()`, `embedded_table` unless
// told otherwise (tests build tables of their own under other names).

#include "assets/asset_table.h"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path dist;
  fs::path output;
  std::string function = "embedded_table";
};

struct File {
  std::string path;     // table key
  std::string bytes;    // original content
  std::string stream;   // brotli stream
};

bool is_identifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Formats that are compressed already: brotli only wraps them, so spend no effort on them.
bool is_precompressed(std::string_view path) {
  for (std::string_view ext : {".jpg", ".jpeg", ".png", ".gif", ".webp", ".avif", ".woff2", ".woff", ".mp4", ".zip",
                               ".gz", ".br"}) {
    if (ends_with(path, ext)) return true;
  }
  return false;
}

bool is_script_module(std::string_view path) { return ends_with(path, ".js") || ends_with(path, ".mjs"); }

bool read_file(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool compress(const std::string& path, const std::string& bytes, std::string& stream) {
  const bool pre = is_precompressed(path);
  const int quality = pre ? 1 : BROTLI_MAX_QUALITY;
  const BrotliEncoderMode mode = pre ? BROTLI_MODE_GENERIC : BROTLI_MODE_TEXT;
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;  // the bound overflowed or the input is empty
  stream.resize(size);
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, mode, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(stream.data()))) {
    return false;
  }
  stream.resize(size);
  return true;
}

std::string script_source(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_len, EVP_sha256(), nullptr) != 1) return {};
  unsigned char b64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(b64, digest, static_cast<int>(digest_len));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(b64), static_cast<std::size_t>(n)) + "'";
}

// Writes bytes as C++ string literal pieces: printable ASCII as itself, everything else (and the
// characters that would end or escape the literal) as three-digit octal escapes, which never run
// into a following digit.
void write_literal(std::ostream& out, std::string_view bytes, std::string_view indent) {
  constexpr std::size_t k_line = 120;
  std::string line;
  line.reserve(k_line + 8);
  auto flush = [&] {
    out << indent << '"' << line << "\"\n";
    line.clear();
  };
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      line.push_back(static_cast<char>(c));
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      line.append(esc);
    }
    if (line.size() >= k_line) flush();
  }
  if (!line.empty() || bytes.empty()) flush();
}

// One C++ string literal for the entry table, written on one line.
std::string one_line_literal(std::string_view text) {
  std::ostringstream s;
  write_literal(s, text, "");
  std::string out = s.str();
  // One piece per 120 bytes; join them on one line for the entry table.
  std::string joined;
  for (char c : out) joined.push_back(c == '\n' ? ' ' : c);
  while (!joined.empty() && joined.back() == ' ') joined.pop_back();
  return joined;
}

// A file name shown in a comment of the generated source: one line of printable ASCII.
std::string comment_text(std::string_view path) {
  std::string out;
  for (unsigned char c : path.substr(0, 200)) out.push_back(c >= 0x20 && c < 0x7F && c != '\\' ? static_cast<char>(c) : '?');
  return out;
}

int usage() {
  std::cerr << "usage: embed_assets --dist <folder> --output <file.cpp> [--function <name>]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return usage();
    if (arg == "--dist") {
      opt.dist = argv[++i];
    } else if (arg == "--output") {
      opt.output = argv[++i];
    } else if (arg == "--function") {
      opt.function = argv[++i];
    } else {
      return usage();
    }
  }
  if (opt.dist.empty() || opt.output.empty()) return usage();
  if (!is_identifier(opt.function)) {
    std::cerr << "embed_assets: not a C++ identifier: " << opt.function << "\n";
    return 2;
  }

  std::error_code ec;
  if (!fs::is_directory(opt.dist, ec)) {
    std::cerr << "embed_assets: not a folder: " << opt.dist << "\n";
    return 1;
  }

  std::vector<File> files;
  for (auto it = fs::recursive_directory_iterator(opt.dist, fs::directory_options::none, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    // Links are not followed: only what really lies inside the folder is carried.
    if (entry.is_symlink(ec)) {
      std::cerr << "embed_assets: skipping link " << entry.path() << "\n";
      continue;
    }
    if (!entry.is_regular_file(ec)) continue;
    File f;
    f.path = "/" + entry.path().lexically_relative(opt.dist).generic_string();
    if (!read_file(entry.path(), f.bytes)) {
      std::cerr << "embed_assets: cannot read " << entry.path() << "\n";
      return 1;
    }
    files.push_back(std::move(f));
  }
  if (ec) {
    std::cerr << "embed_assets: cannot walk " << opt.dist << ": " << ec.message() << "\n";
    return 1;
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
  if (std::none_of(files.begin(), files.end(), [](const File& f) { return f.path == "/index.html"; })) {
    std::cerr << "embed_assets: " << opt.dist << " has no index.html (was the front end built?)\n";
    return 1;
  }

  std::vector<std::string> hashes;
  for (File& f : files) {
    if (!compress(f.path, f.bytes, f.stream)) {
      std::cerr << "embed_assets: brotli failed for " << f.path << "\n";
      return 1;
    }
    // Check the stream the way the program will read it.
    auto back = ostrel::assets::brotli_decode(f.stream, f.stream.size());
    if (!back || *back != f.bytes) {
      std::cerr << "embed_assets: brotli round trip failed for " << f.path << "\n";
      return 1;
    }
    if (is_script_module(f.path)) {
      std::string h = script_source(f.bytes);
      if (h.empty()) {
        std::cerr << "embed_assets: SHA-256 failed for " << f.path << "\n";
        return 1;
      }
      hashes.push_back(std::move(h));
    }
  }

  std::ostringstream src;
  src << "// Generated by tools/embed_assets from " << opt.dist.filename().generic_string()
      << "/. Do not edit.\n"
      << "#include \"assets/asset_table.h\"\n\n"
      << "namespace ostrel::assets {\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    src << "// " << comment_text(files[i].path) << " (" << files[i].bytes.size() << " bytes, " << files[i].stream.size()
        << " stored)\n";
    src << "constexpr char k_data_" << i << "[] =\n";
    write_literal(src, files[i].stream, "    ");
    src << "    ;\n\n";
  }
  src << "constexpr AssetEntry k_entries[] = {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    src << "    {" << one_line_literal(files[i].path) << ", k_data_" << i << ", sizeof(k_data_" << i << ") - 1, "
        << files[i].bytes.size() << "u},\n";
  }
  src << "};\n\n";
  if (!hashes.empty()) {
    src << "constexpr std::string_view k_script_hashes[] = {\n";
    for (const std::string& h : hashes) src << "    " << one_line_literal(h) << ",\n";
    src << "};\n\n";
  }
  src << "}  // namespace\n\n"
      << "const AssetTable& " << opt.function << "() {\n"
      << "  static constexpr AssetTable table{std::span<const AssetEntry>(k_entries), "
      << (hashes.empty() ? "std::span<const std::string_view>()" : "std::span<const std::string_view>(k_script_hashes)")
      << "};\n"
      << "  return table;\n"
      << "}\n\n"
      << "}  // namespace ostrel::assets\n";

  // Written beside the target and renamed into place, so a failed run leaves no half file.
  const fs::path tmp = opt.output.string() + ".tmp";
  if (opt.output.has_parent_path()) fs::create_directories(opt.output.parent_path(), ec);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    const std::string text = src.str();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
      std::cerr << "embed_assets: cannot write " << tmp << "\n";
      return 1;
    }
  }
  fs::rename(tmp, opt.output, ec);
  if (ec) {
    std::cerr << "embed_assets: cannot write " << opt.output << ": " << ec.message() << "\n";
    return 1;
  }
  std::cout << "embed_assets: " << files.size() << " files, " << hashes.size() << " script modules -> "
            << opt.output.generic_string() << "\n";
  return 0;
}
