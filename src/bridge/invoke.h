// One call from the front end over the command bridge.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "src/bridge/app_handle.h"

namespace ostrel::bridge {

// Answers a front-end call exactly once. Later answers are ignored. Callable from any thread;
// the shell hands the answer to its main loop.
class Resolver {
 public:
  // ok: true for success. json: the answer as one JSON value (a rejection text is a JSON string).
  using Fn = std::function<void(bool ok, std::string json)>;

  Resolver() = default;
  explicit Resolver(Fn fn) : state_(std::make_shared<State>(std::move(fn))) {}

  void resolve(std::string json) { answer(true, std::move(json)); }
  void reject(std::string json) { answer(false, std::move(json)); }
  bool answered() const { return state_ && state_->done.load(); }

 private:
  struct State {
    explicit State(Fn f) : fn(std::move(f)) {}
    Fn fn;
    std::atomic<bool> done{false};
  };
  void answer(bool ok, std::string json) {
    if (!state_ || state_->done.exchange(true)) return;
    if (state_->fn) state_->fn(ok, std::move(json));
  }
  std::shared_ptr<State> state_;
};

struct InvokePayload {
  // The page sent a raw byte body instead of a JSON object; no argument can be read from it.
  bool is_bytes = false;
  // The JSON arguments object as the page sent it (JSON text), or the raw bytes.
  std::string data = "{}";
};

struct Invoke {
  std::string name;
  InvokePayload payload;
  std::shared_ptr<AppHandle> app;
  Resolver resolver;
};

}  // namespace ostrel::bridge
