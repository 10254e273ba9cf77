// GameEventEmitter: the in-process emitter through which the install reports progress and the
// launch the game's output. Listeners are attached per event kind by whoever
// shows the events (the bridge to the front end); producers only emit. Payloads are bytes in a
// compact encoding: a text is its UTF-8 length as an unsigned 64-bit little-endian integer
// followed by its bytes; an unsigned 64-bit integer is its 8 bytes, little-endian; fields are
// concatenated in order without header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvane::install {

enum class EmitterEvent {
  MultipleDownloadProgress,  // "MultipleDownloadProgress": one file of a download run finished
  SingleDownloadProgress,    // "SingleDownloadProgress": one piece of one download received
  Console,                   // "Console": one line of the game's standard output
};

// The event's name: "MultipleDownloadProgress", "SingleDownloadProgress" or "Console".
std::string_view emitter_event_name(EmitterEvent event);

// Payload of "MultipleDownloadProgress": the finished file's path, the finished count (1, 2, 3
// ... in emission order), the total count, and the kind ("Asset", "Library", "Java", "Custom").
struct MultipleDownloadProgress {
  std::string path;
  std::uint64_t current = 0;
  std::uint64_t total = 0;
  std::string kind;
  friend bool operator==(const MultipleDownloadProgress&, const MultipleDownloadProgress&) = default;
};

// Payload of "SingleDownloadProgress": the target path, bytes received so far in this attempt,
// and the response's content length (0 when it gives none).
struct SingleDownloadProgress {
  std::string path;
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  friend bool operator==(const SingleDownloadProgress&, const SingleDownloadProgress&) = default;
};

std::string encode_payload(const MultipleDownloadProgress& p);
std::string encode_payload(const SingleDownloadProgress& p);
std::string encode_console_payload(std::string_view line);

// The decoders give nothing for bytes missing, bytes left over, a length beyond the bytes or a
// text that is not UTF-8.
std::optional<MultipleDownloadProgress> decode_multiple_download_progress(std::string_view payload);
std::optional<SingleDownloadProgress> decode_single_download_progress(std::string_view payload);
std::optional<std::string> decode_console_payload(std::string_view payload);

class GameEventEmitter {
 public:
  using Listener = std::function<void(std::string_view payload)>;

  // Emitters are shared between the launch, the install and the output forwarder.
  static std::shared_ptr<GameEventEmitter> create();

  // Registers `listener` for every later event of that kind; gives its identifier. Listeners are
  // never removed and live as long as the emitter.
  std::uint64_t listen(EmitterEvent event, Listener listener);
  // Whether anything listens to `event` (producers skip encoding payloads nobody reads).
  bool has_listeners(EmitterEvent event) const;

  // Calls every listener of `event`, in registration order, on the emitting thread, after the
  // emitter's lock is released; an event nobody listens to is dropped. Listeners must be short:
  // a download run waits while one runs. Events from one thread reach listeners in emission order.
  void emit(EmitterEvent event, std::string_view payload);
  void emit(const MultipleDownloadProgress& p);
  void emit(const SingleDownloadProgress& p);
  void emit_console(std::string_view line);

 private:
  GameEventEmitter() = default;
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<const Listener> listener;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> listeners_[3];
  std::uint64_t next_id_ = 1;
};

}  // namespace mirvane::install
