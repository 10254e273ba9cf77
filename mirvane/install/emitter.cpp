/*
 * Encodes event payloads as length-prefixed little-endian fields, decodes them back, and
 * dispatches them to per-kind listener lists guarded by one mutex. The typed emit overloads check
 * has_listeners before encoding. The raw emit then copies the listener pointers under the lock and
 * calls them after releasing it. Decoders read through PayloadReader, whose fault state sticks, so
 * each decoder reads every field and checks the outcome once, through finished().
 */
#include "mirvane/install/emitter.h"

#include "platform/utf8.h"

namespace mirvane::install {

namespace {

// Least significant byte first: 258 becomes 02 01 00 00 00 00 00 00.
void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// No terminator follows the bytes, and an empty text is eight zero bytes.
void put_text(std::string& out, std::string_view text) {
  put_u64(out, text.size());
  out.append(text);
}

// Reads fields from the front of a payload; any fault makes every later read fail too.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view bytes) : rest_(bytes) {}

  bool u64(std::uint64_t& v) {
    // `ok_ = false` records the fault and returns false in one step. Once set, every later read
    // fails even when bytes remain.
    if (!ok_ || rest_.size() < 8) return ok_ = false;
    v = 0;
    // The cast to unsigned char before widening stops bytes of 0x80 and above from sign-extending.
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(static_cast<unsigned char>(rest_[i])) << (8 * i);
    rest_.remove_prefix(8);
    return true;
  }
  bool text(std::string& out) {
    std::uint64_t n = 0;
    if (!u64(n)) return false;
    // The declared length is checked against the bytes left before substr, so an oversized length
    // fails instead of being silently cut short.
    if (n > rest_.size()) return ok_ = false;
    std::string_view t = rest_.substr(0, n);
    if (!ostrel::is_valid_utf8(t)) return ok_ = false;
    out.assign(t);
    rest_.remove_prefix(n);
    return true;
  }
  // Requires both no fault and no trailing bytes, which is how decoders reject leftovers.
  bool finished() const { return ok_ && rest_.empty(); }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

// Indexes the three-element listeners_ array by the enumerator's value.
std::size_t slot(EmitterEvent e) { return static_cast<std::size_t>(e); }

}  // namespace

std::string_view emitter_event_name(EmitterEvent event) {
  switch (event) {
    case EmitterEvent::MultipleDownloadProgress: return "MultipleDownloadProgress";
    case EmitterEvent::SingleDownloadProgress: return "SingleDownloadProgress";
    case EmitterEvent::Console: return "Console";
  }
  return "";
}

std::string encode_payload(const MultipleDownloadProgress& p) {
  std::string out;
  out.reserve(40 + p.path.size() + p.kind.size());
  put_text(out, p.path);
  put_u64(out, p.current);
  put_u64(out, p.total);
  put_text(out, p.kind);
  return out;
}

std::string encode_payload(const SingleDownloadProgress& p) {
  std::string out;
  out.reserve(24 + p.path.size());
  put_text(out, p.path);
  put_u64(out, p.received);
  put_u64(out, p.total);
  return out;
}

std::string encode_console_payload(std::string_view line) {
  std::string out;
  put_text(out, line);
  return out;
}

std::optional<MultipleDownloadProgress> decode_multiple_download_progress(std::string_view payload) {
  PayloadReader r(payload);
  MultipleDownloadProgress p;
  // The return values are ignored because a fault sticks: if the path fails, the later reads fail
  // too and finished() reports it.
  r.text(p.path);
  r.u64(p.current);
  r.u64(p.total);
  r.text(p.kind);
  if (!r.finished()) return std::nullopt;
  return p;
}

std::optional<SingleDownloadProgress> decode_single_download_progress(std::string_view payload) {
  PayloadReader r(payload);
  SingleDownloadProgress p;
  r.text(p.path);
  r.u64(p.received);
  r.u64(p.total);
  if (!r.finished()) return std::nullopt;
  return p;
}

std::optional<std::string> decode_console_payload(std::string_view payload) {
  PayloadReader r(payload);
  std::string line;
  r.text(line);
  if (!r.finished()) return std::nullopt;
  return line;
}

std::shared_ptr<GameEventEmitter> GameEventEmitter::create() {
  // The constructor is private, so plain new is used here, and emitters come into being only
  // through create.
  return std::shared_ptr<GameEventEmitter>(new GameEventEmitter());
}

std::uint64_t GameEventEmitter::listen(EmitterEvent event, Listener listener) {
  std::lock_guard lock(mutex_);
  // Identifiers start at 1 and increase with every listen call, across all event kinds.
  std::uint64_t id = next_id_++;
  // Stored as a shared_ptr so that emit can keep a listener alive after dropping the lock.
  listeners_[slot(event)].push_back({id, std::make_shared<const Listener>(std::move(listener))});
  return id;
}

bool GameEventEmitter::has_listeners(EmitterEvent event) const {
  std::lock_guard lock(mutex_);
  return !listeners_[slot(event)].empty();
}

void GameEventEmitter::emit(EmitterEvent event, std::string_view payload) {
  std::vector<std::shared_ptr<const Listener>> targets;
  {
    std::lock_guard lock(mutex_);
    // Listeners are called without the lock held, so a listener may call listen or emit on this
    // emitter without deadlocking. One added during dispatch misses the current event.
    for (const auto& e : listeners_[slot(event)]) targets.push_back(e.listener);
  }
  for (const auto& l : targets) (*l)(payload);
}

void GameEventEmitter::emit(const MultipleDownloadProgress& p) {
  // The check avoids encoding a payload nobody reads. The check and the dispatch each take the
  // lock separately.
  if (!has_listeners(EmitterEvent::MultipleDownloadProgress)) return;
  emit(EmitterEvent::MultipleDownloadProgress, encode_payload(p));
}

void GameEventEmitter::emit(const SingleDownloadProgress& p) {
  if (!has_listeners(EmitterEvent::SingleDownloadProgress)) return;
  emit(EmitterEvent::SingleDownloadProgress, encode_payload(p));
}

void GameEventEmitter::emit_console(std::string_view line) {
  if (!has_listeners(EmitterEvent::Console)) return;
  emit(EmitterEvent::Console, encode_console_payload(line));
}

}  // namespace mirvane::install
