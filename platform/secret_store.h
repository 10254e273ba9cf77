// Protected storage: texts kept under a key in the user's secret service (libsecret, which talks
// to the Secret Service over D-Bus: gnome-keyring, KWallet and the like), so that they never lie
// in a plain file. Every call is asynchronous and bounded: it answers exactly once, on the thread
// that runs the default GLib main context, within its time limit, also when the service is
// missing, locked behind a prompt nobody answers, or never replies. No call blocks its caller.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace ostrel {

// Calls are made on the thread that runs the default main context (the shell's main thread).
class SecretStore {
 public:
  static constexpr std::chrono::milliseconds kDefaultLimit{4000};

  // Items are told apart by `application` (e.g. the application's identifier) and their key.
  explicit SecretStore(std::string application, std::chrono::milliseconds limit = kDefaultLimit);

  // The answers. Failures are display texts:
  //   "Protected storage did not answer within {N} ms"
  //   "Protected storage is not available: {the service's or D-Bus's message}"
  //   "Protected storage keeps texts without NUL characters" (a key or value holding one)
  using LookupDone = std::function<void(Result<std::optional<std::string>, std::string>)>;
  using Done = std::function<void(Result<void, std::string>)>;

  // The value stored under `key`, or nothing when none is.
  void lookup(std::string_view key, LookupDone done) const;
  // Stores `value` under `key` (replacing what was there) in the default collection.
  void store(std::string_view key, std::string_view value, Done done) const;
  // Removes what is stored under `key`; succeeds also when nothing was.
  void remove(std::string_view key, Done done) const;

 private:
  std::string application_;
  std::chrono::milliseconds limit_;
};

}  // namespace ostrel
