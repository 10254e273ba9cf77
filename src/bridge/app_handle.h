// The launcher's view of the application shell. Command bodies reach windows and the
// web view only through this interface, so every body runs headless with a recording fake.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Pushes an event to every web view of the application. `payload_json` is one JSON value.
  // Callable from any thread; events from one thread arrive in the order they were sent.
  // Delivery failures are ignored.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

}  // namespace ostrel
