// FileSink: where one downloaded body goes. Bytes are written to a temporary file beside the
// target and hashed as they are written, or, when asked (the download engine does), read back
// and hashed once the file is complete; `finish` compares the expected size, SHA-1 and CRC-32
// and renames the file into place only when all agree. A sink that is not finished removes its
// temporary file, so a partial or wrong file never takes the target's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mirvane/core/error.h"
#include "platform/result.h"

namespace mirvane::net {

struct FileChecks {
  std::optional<std::string> sha1;     // hexadecimal, either case
  std::optional<std::uint64_t> size;
  std::optional<std::uint32_t> crc32;
  // Hash the whole temporary file once it is complete (in `verify`) instead of each chunk as it
  // is written, so that the hashing can run on another thread than the writing.
  bool hash_when_complete = false;
};

class FileSink {
 public:
  // Creates the missing parent folders of `dest` and the temporary file
  // "{dest file name}.part-{process id}-{n}" beside it (platform/temp_names.h); `checks` are
  // what `finish` compares (only the hashes asked for are computed). IO with the system's text
  // on failure.
  static ostrel::Result<FileSink, MirvaneError> open(const std::filesystem::path& dest, FileChecks checks = {});

  FileSink(FileSink&&) noexcept;
  FileSink& operator=(FileSink&&) noexcept;
  ~FileSink();  // removes the temporary file unless `finish` succeeded

  // Hashes and writes the whole chunk. IO on failure ("write zero" when nothing was accepted).
  ostrel::Result<void, MirvaneError> write(std::string_view chunk);

  std::uint64_t written() const;

  // Closes the file, checks it and renames it onto the target (replacing what is there).
  // Download with "size mismatch for {label}: expected {n} bytes, got {m}",
  // "SHA-1 mismatch for {label}: expected {hex}, got {hex}" or
  // "CRC-32 mismatch for {label}: expected {8 hex}, got {8 hex}" (lowercase hex); IO when
  // closing or renaming fails. The temporary file is gone afterwards, whatever the outcome.
  ostrel::Result<void, MirvaneError> finish(const std::string& label);

  // `finish` in two steps: `verify` closes and checks the file (same failures and texts; the
  // temporary file is gone after a failure), `commit` renames a verified file onto the target
  // (IO on failure, the temporary file then removed). A sink may move to another thread between
  // calls, but is used by one thread at a time.
  ostrel::Result<void, MirvaneError> verify(const std::string& label);
  ostrel::Result<void, MirvaneError> commit();

  // Closes and removes the temporary file now.
  void abandon();

  const std::filesystem::path& temp_path() const;

 private:
  struct State;
  explicit FileSink(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The size failure's text, used also when a body overruns its expected size while streaming.
std::string size_mismatch_text(const std::string& label, std::uint64_t expected, std::uint64_t got);

// The SHA-1 failure's text, used also for a document checked in memory.
std::string sha1_mismatch_text(const std::string& label, std::string_view expected, std::string_view got);

// "size limit exceeded for {label}: more than {cap} bytes": a body of unknown size over its cap.
std::string size_limit_text(const std::string& label, std::uint64_t cap);

}  // namespace mirvane::net
