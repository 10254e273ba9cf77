// A command handler for the window tests of the shell itself: its commands answer and push
// events from worker threads, the way the launcher's command bodies do.
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "src/commands/command_table.h"

namespace ostrel::commands {

using bridge::Resolver;

namespace {

bool dispatch_probe(bridge::Invoke inv) {
  if (inv.name == "probe_worker_answer") {
    // Answers the arguments back, later, from another thread.
    std::thread([inv] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Resolver r = inv.resolver;
      r.resolve(inv.payload.data);
    }).detach();
    return true;
  }
  if (inv.name == "probe_emit_threads") {
    // Four threads push 200 events each; the answer follows once all of them have been pushed.
    std::thread([inv] {
      std::vector<std::thread> threads;
      for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&inv, t] {
          for (int i = 0; i < 200; ++i) {
            inv.app->emit("probe", "{\"t\":" + std::to_string(t) + ",\"i\":" + std::to_string(i) + "}");
          }
        });
      }
      for (auto& th : threads) th.join();
      Resolver r = inv.resolver;
      r.resolve("\"done\"");
    }).detach();
    return true;
  }
  if (inv.name == "probe_emit_burst") {
    // A chatty game: 100,000 "logs" lines pushed as fast as one thread can, as the game's output
    // forwarder pushes them. The answer comes first, so the page can call while the lines flow.
    Resolver r = inv.resolver;
    r.resolve("\"started\"");
    std::thread([app = inv.app] {
      for (int i = 0; i < 100000; ++i) {
        app->emit("logs", "{\"message\":\"burst " + std::to_string(i) + "\",\"type\":\"minecraft\"}");
      }
    }).detach();
    return true;
  }
  if (inv.name == "probe_reject_value") {
    inv.resolver.reject("false");
    return true;
  }
  if (inv.name == "probe_throw") throw std::runtime_error("boom");
  return false;
}

}  // namespace

// The probe talks to no outside service: the context goes unused.
std::function<bool(bridge::Invoke)> command_handler(bridge::LauncherContext) { return &dispatch_probe; }

}  // namespace ostrel::commands
