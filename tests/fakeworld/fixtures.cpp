/*
 * Implements the fixture helpers: SHA-1 texts, file reading and writing, a byte-for-byte
 * repeatable zip and jar builder, a self-removing temporary folder, the search for a java program,
 * the fake game's class files and Maven jar paths. make_jar puts the manifest entries ahead of the
 * caller's entries and hands them all to make_zip, which writes little-endian fields through put16
 * and put32. fake_game_classes returns jar entries, with their class files read through read_file.
 */
#include "tests/fakeworld/fixtures.h"

#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifndef FAKEWORLD_GAME_CLASSES
// Left empty when the build defines no value, so fake_game_classes then returns no entries.
#define FAKEWORLD_GAME_CLASSES ""
#endif
#ifndef FAKEWORLD_BUILD_JAVA
// Left empty when the build defines no value, so machine_java skips this step.
#define FAKEWORLD_BUILD_JAVA ""
#endif

namespace fakeworld {

namespace fs = std::filesystem;

std::string sha1_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // For SHA-1, len comes back as 20, which gives 40 hex digits.
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha1(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    // The high nibble comes first, so the byte 0xa3 becomes "a3".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("fakeworld: cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  // A failure here is ignored; the write that follows then fails and is reported instead.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // The file is closed before the check so that an error on the final flush also throws.
  out.close();
  if (!out) throw std::runtime_error("fakeworld: cannot write " + file.string());
}

namespace {

// Little-endian, as zip fields are: 0x1234 is written as the bytes 0x34, 0x12.
void put16(std::string& s, std::uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, std::uint16_t(v & 0xFFFF));
  put16(s, std::uint16_t(v >> 16));
}

}  // namespace

std::string make_zip(const std::vector<ZipEntry>& entries) {
  constexpr std::uint16_t kTime = 0;                                   // 00:00:00
  constexpr std::uint16_t kDate = ((2024 - 1980) << 9) | (8 << 5) | 8;  // 2024-08-08
  std::string out, central;
  for (const ZipEntry& e : entries) {
    // A folder entry keeps none of its data, so its CRC and both sizes are 0.
    const bool folder = !e.name.empty() && e.name.back() == '/';
    const std::string_view data = folder ? std::string_view() : std::string_view(e.data);
    const auto crc = std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    // Where this local header starts; the central record stores it so readers can find the entry.
    const auto offset = std::uint32_t(out.size());
    put32(out, 0x04034b50);
    put16(out, 10);      // version needed
    put16(out, 0x0800);  // names are UTF-8
    put16(out, 0);       // stored
    put16(out, kTime);
    put16(out, kDate);
    put32(out, crc);
    // Compressed and uncompressed sizes are equal because entries are stored without compression.
    put32(out, std::uint32_t(data.size()));
    put32(out, std::uint32_t(data.size()));
    put16(out, std::uint16_t(e.name.size()));
    put16(out, 0);
    out += e.name;
    out += data;

    // The central directory is built apart and placed after every local entry.
    put32(central, 0x02014b50);
    put16(central, (3 << 8) | 20);  // made by: Unix, 2.0
    put16(central, 10);
    put16(central, 0x0800);
    put16(central, 0);
    put16(central, kTime);
    put16(central, kDate);
    put32(central, crc);
    put32(central, std::uint32_t(data.size()));
    put32(central, std::uint32_t(data.size()));
    put16(central, std::uint16_t(e.name.size()));
    put16(central, 0);  // extra
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    // The Unix mode sits in the high 16 bits: 040755 for folders, with the zip directory flag
    // 0x10, and 0100644 for files.
    put32(central, folder ? ((040755u << 16) | 0x10) : (0100644u << 16));
    put32(central, offset);
    central += e.name;
  }
  const auto central_offset = std::uint32_t(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // The entry counts are cut to 16 bits, as this end record has no room for more.
  put16(out, std::uint16_t(entries.size()));
  put16(out, std::uint16_t(entries.size()));
  put32(out, std::uint32_t(central.size()));
  put32(out, central_offset);
  put16(out, 0);
  return out;
}

std::string make_jar(const std::vector<ZipEntry>& entries, std::string_view main_class) {
  std::string manifest = "Manifest-Version: 1.0\r\nCreated-By: fakeworld\r\n";
  if (!main_class.empty()) manifest += "Main-Class: " + std::string(main_class) + "\r\n";
  manifest += "\r\n";
  // Both manifest entries come first, so any entry of the caller with the same name follows them.
  std::vector<ZipEntry> all{{"META-INF/", ""}, {"META-INF/MANIFEST.MF", manifest}};
  all.insert(all.end(), entries.begin(), entries.end());
  return make_zip(all);
}

TempFolder::TempFolder(std::string_view prefix) {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/tmp");
  // mkdtemp replaces the trailing XXXXXX in place, so pattern then names the folder it created.
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("fakeworld: cannot create a folder in " + base.string());
  path_ = pattern;
}

TempFolder::~TempFolder() {
  if (keep_) return;
  std::error_code ec;
  // Errors are ignored, so a folder that cannot be removed never makes the destructor throw.
  fs::remove_all(path_, ec);
}

std::string machine_java() {
  auto usable = [](const fs::path& p) { return access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p); };
  auto resolved = [](const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::canonical(p, ec);
    // Falls back to the path as found when it cannot be resolved.
    return ec ? p.string() : c.string();
  };
  if (const char* home = std::getenv("JAVA_HOME"); home != nullptr && *home != '\0') {
    fs::path p = fs::path(home) / "bin" / "java";
    if (usable(p)) return resolved(p);
  }
  if (const char* path = std::getenv("PATH")) {
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      // Empty PATH entries are skipped instead of being taken as the current folder.
      if (dir.empty()) continue;
      fs::path p = fs::path(dir) / "java";
      if (usable(p)) return resolved(p);
    }
  }
  std::string built = FAKEWORLD_BUILD_JAVA;
  if (!built.empty() && usable(built)) return resolved(built);
  return "java";
}

std::vector<ZipEntry> fake_game_classes() {
  std::vector<ZipEntry> out;
  fs::path dir = FAKEWORLD_GAME_CLASSES;
  if (dir.empty() || !fs::is_directory(dir)) return out;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".class") files.push_back(e.path());
  // Sorted so that the same classes always give the same jar bytes.
  std::sort(files.begin(), files.end());
  // Names use '/' whatever the platform, as jar entries need.
  for (const fs::path& f : files) out.push_back({fs::relative(f, dir).generic_string(), read_file(f)});
  return out;
}

std::string maven_path(const std::string& coordinate) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // With i running to size() the last part is also taken: "org.example:lib:1.0:natives" gives four
  // parts and "org/example/lib/1.0/lib-1.0-natives.jar".
  for (std::size_t i = 0; i <= coordinate.size(); ++i)
    if (i == coordinate.size() || coordinate[i] == ':') {
      parts.push_back(coordinate.substr(start, i - start));
      start = i + 1;
    }
  // A coordinate with fewer than three parts makes at() throw std::out_of_range.
  std::string group = parts.at(0);
  std::replace(group.begin(), group.end(), '.', '/');
  return group + "/" + parts.at(1) + "/" + parts.at(2) + "/" + parts[1] + "-" + parts[2] +
         (parts.size() > 3 ? "-" + parts[3] : "") + ".jar";
}

}  // namespace fakeworld
