// The install's event emitter: payload bytes, decoding, listeners per event kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirvane/install/emitter.h"

namespace {

using namespace mirvane::install;

// Encodes v as 8 little-endian bytes, so 8 becomes byte 0x08 followed by seven zero bytes.
std::string u64(std::uint64_t v) {
  std::string s;
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return s;
}

TEST(Emitter, EventNames) {
  EXPECT_EQ(emitter_event_name(EmitterEvent::MultipleDownloadProgress), "MultipleDownloadProgress");
  EXPECT_EQ(emitter_event_name(EmitterEvent::SingleDownloadProgress), "SingleDownloadProgress");
  EXPECT_EQ(emitter_event_name(EmitterEvent::Console), "Console");
}

// Strings are encoded as a u64 byte count followed by their bytes, and numbers as u64. "/r/é"
// counts 5 because é takes two bytes in UTF-8, and an empty console line is only its zero length.
TEST(Emitter, PayloadBytes) {
  MultipleDownloadProgress m{"/r/a.jar", 12, 3400, "Asset"};
  EXPECT_EQ(encode_payload(m), u64(8) + "/r/a.jar" + u64(12) + u64(3400) + u64(5) + "Asset");
  EXPECT_EQ(decode_multiple_download_progress(encode_payload(m)), m);

  SingleDownloadProgress s{"/r/é", 100, 0};
  EXPECT_EQ(encode_payload(s), u64(5) + "/r/é" + u64(100) + u64(0));
  EXPECT_EQ(decode_single_download_progress(encode_payload(s)), s);

  EXPECT_EQ(encode_console_payload(""), u64(0));
  EXPECT_EQ(decode_console_payload(encode_console_payload("line")), "line");
}

// Decoding succeeds only when the bytes parse exactly. A short tail, extra bytes, a length past
// the end and invalid UTF-8 each fail.
TEST(Emitter, UndecodablePayloads) {
  const std::string good = encode_payload(MultipleDownloadProgress{"p", 1, 2, "Java"});
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 1)},
      {"bytes left over", good + "x"},
      {"length beyond the bytes", u64(100) + "p" + u64(1) + u64(2) + u64(4) + "Java"},
      {"text not UTF-8", u64(1) + "\xff" + u64(1) + u64(2) + u64(4) + "Java"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(decode_multiple_download_progress(c.bytes));
  }
  // A multiple-progress payload read as single progress leaves its trailing length and kind bytes
  // over, so it fails.
  EXPECT_FALSE(decode_single_download_progress(good));
  // The length says 3 bytes, but only 2 follow.
  EXPECT_FALSE(decode_console_payload(u64(3) + "ab"));
}

// Listeners for one kind run in the order they were added. An emit with no listener is dropped
// rather than kept, so "lost" never shows up.
TEST(Emitter, ListenersPerKindInOrder) {
  auto emitter = GameEventEmitter::create();
  std::vector<std::string> seen;
  EXPECT_FALSE(emitter->has_listeners(EmitterEvent::MultipleDownloadProgress));
  emitter->emit(MultipleDownloadProgress{"lost", 1, 1, "Asset"});  // nobody listens yet
  auto id1 = emitter->listen(EmitterEvent::MultipleDownloadProgress, [&](std::string_view p) {
    seen.push_back("first " + decode_multiple_download_progress(p)->path);
  });
  auto id2 = emitter->listen(EmitterEvent::MultipleDownloadProgress, [&](std::string_view p) {
    seen.push_back("second " + decode_multiple_download_progress(p)->path);
  });
  emitter->listen(EmitterEvent::Console, [&](std::string_view p) { seen.push_back("console " + *decode_console_payload(p)); });
  EXPECT_NE(id1, id2);
  emitter->emit(MultipleDownloadProgress{"a", 1, 2, "Asset"});
  emitter->emit(SingleDownloadProgress{"b", 1, 2});  // no listener: dropped
  emitter->emit_console("hello");
  EXPECT_EQ(seen, (std::vector<std::string>{"first a", "second a", "console hello"}));
}

// The console emit inside the listener reaches the first Console listener before the outer emit
// returns, so the count is already 1 by then.
TEST(Emitter, ListenerMayEmitAndListen) {
  auto emitter = GameEventEmitter::create();
  int consoles = 0;
  emitter->listen(EmitterEvent::Console, [&](std::string_view) { ++consoles; });
  emitter->listen(EmitterEvent::SingleDownloadProgress, [&](std::string_view) {
    emitter->emit_console("from a listener");  // the emitter's lock is not held while listeners run
    emitter->listen(EmitterEvent::Console, [](std::string_view) {});
  });
  emitter->emit(SingleDownloadProgress{"x", 1, 1});
  EXPECT_EQ(consoles, 1);
}

}  // namespace
