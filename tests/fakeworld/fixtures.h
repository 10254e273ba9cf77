// Small helpers for building fake fixtures: SHA-1 texts, deterministic zip/jar files, a
// temporary folder that removes itself, the machine's Java program and the compiled fake game.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fakeworld {

// SHA-1 of `bytes` as 40 lowercase hexadecimal digits.
std::string sha1_hex(std::string_view bytes);
// The whole file's bytes; throws std::runtime_error when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// "group:artifact:version[:classifier]" -> its path in a Maven repository (a jar), written out
// here by hand so the fixtures do not lean on the code they test.
std::string maven_path(const std::string& coordinate);
// Writes `bytes` to `file`, creating its parent folders; throws std::runtime_error on failure.
void write_file(const std::filesystem::path& file, std::string_view bytes);

// One entry of a zip archive. A name ending in '/' is a folder entry (its data is ignored).
struct ZipEntry {
  std::string name;
  std::string data;
};
// A zip archive (entries stored, not compressed, CRC-32 set, fixed time stamp), so the same
// entries always give the same bytes and the same SHA-1.
std::string make_zip(const std::vector<ZipEntry>& entries);
// A jar: "META-INF/MANIFEST.MF" first (with "Main-Class: " when `main_class` is not empty), then
// `entries`.
std::string make_jar(const std::vector<ZipEntry>& entries, std::string_view main_class = {});

// A fresh folder under $TMPDIR (or /tmp) named "<prefix>XXXXXX", removed with its contents when
// the object is destroyed unless keep() was called.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "fakeworld-");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

// The machine's Java program as an absolute path with links resolved: $JAVA_HOME/bin/java when
// that is executable, else "java" found on PATH, else the one found when the tests were built;
// "java" when there is none at all.
std::string machine_java();

// The class files of the fake game (net/minecraft/client/main/Main.class and the like), compiled
// with javac when the tests were built, as jar entries; empty when javac was not available.
// The game prints "Fake game started", then one line "arg: <argument>" per argument, sleeps
// $FAKEWORLD_GAME_SLEEP_MS milliseconds when that is set, prints "Fake game exiting" and ends with
// the exit code $FAKEWORLD_GAME_EXIT (0 when unset). $FAKEWORLD_GAME_REPORT=1 and
// $FAKEWORLD_GAME_BURST=N add lines after the arguments (its class path, working folder, a line
// ended by "\r\n", one with bytes that are not UTF-8, N burst lines): see Main.java.
std::vector<ZipEntry> fake_game_classes();

}  // namespace fakeworld
