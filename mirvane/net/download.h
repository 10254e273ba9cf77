// The download engine: fetches many files at once on one libcurl multi loop, run on the calling
// thread, and checks each complete file (size, SHA-1, CRC-32) on checker threads of its own
// (net/verifier.h) before it takes its name.
//
//   std::vector<DownloadSpec> specs = ...;             // url, dest, optional sha1 / size / crc32
//   EngineOptions options = EngineOptions::game_install();   // or modpack_sync()
//   DownloadCallbacks cb;
//   cb.on_file_done = [&](const FileDone& d) { emit(d.spec.dest, d.done, d.total, kinds[d.index]); };
//   std::vector<DownloadResult> results = run_downloads(std::move(specs), options, cb);
//
// - At most `max_in_flight` downloads are pending at a time. A finished download whose result
//   has not been handed out yet (an earlier task still runs) keeps its place until its turn.
// - Results come out in task order (`on_result`, then the returned vector); `on_file_done` and
//   `on_chunk` come in the order things happen.
// - Each download gets up to `attempts` attempts, `retry_delay` apart; every failure is retried
//   alike and the last attempt's error is the result.
// - One attempt: GET the url (redirects followed, no content decoding). The body goes to a
//   temporary file beside `dest` (missing parent folders are created), named
//   "{dest file name}.part-{process id}-{n}"; its size is counted while it is written, nothing
//   is hashed yet. When the body is complete, a verifier thread of the run reads the temporary
//   file back and hashes it (the loop goes on with other transfers meanwhile; the file still
//   counts as in flight), the size, SHA-1 and CRC-32 that the DownloadSpec gives are compared,
//   and only when all agree is the file renamed onto `dest` (replacing what was there). A failed
//   attempt removes its temporary file, so no partial file is ever left, and `dest` stays as it
//   was.
// - All callbacks run on the thread that called run_downloads, between transfers: keep them
//   short, every transfer waits while one runs. None of them may call into the same run.
//
// Failures (MirvaneError, display text after the arrow):
//   cannot connect / TLS / too many redirects / no response head  Http
//       -> "error sending request for url ({url})"
//   status outside 200..299 (nothing is written)                  Download -> "Download failed with status code: 404 Not Found"
//   no byte received for `idle_timeout` (before or in the body)   Timeout  -> "Timeout error"
//   the connection breaks in the body                             Download -> "Download failed with status code: Connection dead, no data for 3 seconds."
//   folder, temporary file, write or rename fails                  IO       -> the system's text
//   more bytes than `size`, or another size at the end            Download -> "Download failed with status code: size mismatch for {url}: expected {n} bytes, got {m}"
//   no `size`, and the body declares or brings more than
//   `max_unknown_size` bytes (nothing more is written)           Download -> "Download failed with status code: size limit exceeded for {url}: more than {cap} bytes"
//   SHA-1 differs                                                 Download -> "Download failed with status code: SHA-1 mismatch for {url}: expected {hex}, got {hex}"
//   CRC-32 differs                                                Download -> "Download failed with status code: CRC-32 mismatch for {url}: expected {8 hex}, got {8 hex}"
//   the stop flag was raised (download_file only; run_downloads
//   then hands out no further result)                             Fail     -> "Operation failed: download stopped"
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mirvane/core/error.h"
#include "mirvane/net/http.h"
#include "platform/result.h"

namespace mirvane::net {

// One file to fetch. The engine never builds paths from downloaded data: `dest` is used as given
// (callers build it with the checked join).
struct DownloadSpec {
  std::string url;
  std::filesystem::path dest;
  std::optional<std::string> sha1;     // 40 hexadecimal digits (either case); checked when set
  std::optional<std::uint64_t> size;   // checked when set
  std::optional<std::uint32_t> crc32;  // checked when set
};

struct EngineOptions {
  std::size_t max_in_flight = 10;                   // at least 1
  int attempts = 3;                                 // the first included; at least 1
  std::chrono::milliseconds retry_delay{5000};      // between two attempts of one file
  std::chrono::milliseconds idle_timeout = DEFAULT_IDLE_TIMEOUT;  // the longest wait for the next byte (0: none)
  std::atomic<bool>* stop = nullptr;                // raised: the run ends soon (see run_downloads)
  std::shared_ptr<Client> client;                   // reuses its connections; none: the run's own
  std::size_t buffer_size = 100 * 1024;             // the receive buffer of each transfer
  std::uint64_t max_unknown_size = std::uint64_t{1} << 30;  // the most bytes of a file without `size`

  // 10 in flight, 3 attempts 5 s apart, 10 s idle limit, 1 GiB for a file of unknown size.
  static EngineOptions game_install() { return {}; }
  // 50 in flight, 3 attempts 500 ms apart, 10 s idle limit, 1 GiB for a file of unknown size.
  static EngineOptions modpack_sync() {
    EngineOptions o;
    o.max_in_flight = 50;
    o.retry_delay = std::chrono::milliseconds(500);
    return o;
  }
};

// A file that has been renamed into place.
struct FileDone {
  std::size_t index;          // its position in the task list
  const DownloadSpec& spec;
  std::uint64_t done;         // files finished so far, this one included: 1, 2, 3 ... in this order
  std::uint64_t total;        // the number of tasks of the run
};

// A chunk of a body that has been written (to the temporary file).
struct ChunkProgress {
  std::size_t index;
  const DownloadSpec& spec;
  std::uint64_t received;        // bytes of this attempt so far, this chunk included
  std::uint64_t content_length;  // as the response declares it; 0 when it does not
};

using DownloadResult = ostrel::Result<void, MirvaneError>;

struct DownloadCallbacks {
  // After each successful download (a failed one sends nothing).
  std::function<void(const FileDone&)> on_file_done;
  // After each chunk written.
  std::function<void(const ChunkProgress&)> on_chunk;
  // Each result as it is handed out, in task order. Returning false ends the run there: the
  // pending downloads are cancelled (their temporary files removed) and no task is started.
  std::function<bool(std::size_t index, const DownloadResult& result)> on_result;
};

// Runs every spec, at most `options.max_in_flight` at a time, and gives one result per task in
// task order. The vector is shorter than `specs` only when the run ended early: `on_result`
// returned false (the vector then ends with that result) or the stop flag was raised (pending
// downloads cancelled, no further result handed out). An empty list ends at once.
std::vector<DownloadResult> run_downloads(std::vector<DownloadSpec> specs, const EngineOptions& options,
                                          const DownloadCallbacks& callbacks = {});

// One download with the same attempts, checks and texts (pass attempts = 1 for no retry). When
// the stop flag ends it, the result is Fail "download stopped".
DownloadResult download_file(DownloadSpec spec, const EngineOptions& options,
                             const DownloadCallbacks& callbacks = {});

}  // namespace mirvane::net
