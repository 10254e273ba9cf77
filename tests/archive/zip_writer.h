// Zip archives for tests, written in memory with libarchive: entries in the given order with
// names exactly as given (duplicates, leading '/', ".." and all), stored or deflated, entries
// that lie about their size, plus the small file helpers the archive and loader tests share.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"

namespace archive_test {

namespace fs = std::filesystem;

using ostrel::testing::read_file;
using ostrel::testing::TempDir;
using ostrel::testing::write_file;

struct Entry {
  std::string name;  // a name ending in '/' is a folder entry
  std::string data;
};

enum class Method { Stored, Deflate };

inline std::string make_zip(const std::vector<Entry>& entries, Method method = Method::Deflate) {
  struct archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (method == Method::Deflate) {
    archive_write_zip_set_compression_deflate(a);
  } else {
    archive_write_zip_set_compression_store(a);
  }
  // Plenty for test archives; libarchive writes into this buffer.
  std::string buffer(8 << 20, '\0');
  size_t used = 0;
  if (archive_write_open_memory(a, buffer.data(), buffer.size(), &used) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(a));
  for (const Entry& e : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    const bool folder = !e.name.empty() && e.name.back() == '/';
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    archive_entry_set_mtime(entry, 1700000000, 0);
    archive_entry_set_size(entry, folder ? 0 : static_cast<la_int64_t>(e.data.size()));
    if (archive_write_header(a, entry) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    if (!folder && !e.data.empty()) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  buffer.resize(used);
  return buffer;
}

// `zip` with the uncompressed size `real` replaced by `claimed` wherever a header gives it (local
// header, data descriptor, central directory): an archive whose entries lie about their size.
inline std::string declare_size(std::string zip, std::uint32_t real, std::uint32_t claimed) {
  auto patch = [&](std::string_view signature, std::size_t offset) {
    for (auto at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
      if (at + offset + 4 > zip.size()) break;
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(zip[at + offset + i]);
      if (v != real) continue;
      for (int i = 0; i < 4; ++i) zip[at + offset + i] = static_cast<char>((claimed >> (8 * i)) & 0xff);
    }
  };
  patch(std::string_view("PK\x03\x04", 4), 22);
  patch(std::string_view("PK\x07\x08", 4), 12);
  patch(std::string_view("PK\x01\x02", 4), 24);
  return zip;
}

// Every file and folder below `dir`, '/'-separated and sorted ("a/", "a/b.txt").
inline std::vector<std::string> tree(const fs::path& dir) {
  std::vector<std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).generic_string();
    if (e.is_directory() && !e.is_symlink()) rel += "/";
    out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace archive_test
