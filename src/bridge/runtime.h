// The task runtime that command bodies run on. It comes into being with the first spawned task
// and grows as needed: a task may block for minutes, so a new worker starts whenever no idle
// worker can take a task; workers that stay idle for a while end.
#pragma once

#include <chrono>
#include <functional>

namespace ostrel::bridge {

// Runs `task` on a worker thread of the runtime; never waits for it. The task's exceptions are
// caught and dropped so that one failing body cannot end the process.
void spawn(std::function<void()> task);

// Blocks until no task is queued or running (for programs and tests that must not end while a
// body still works). Returns false when `timeout` passed first.
bool wait_runtime_idle(std::chrono::milliseconds timeout = std::chrono::hours(24));

// Whether the runtime has been created (it is not, before the first spawn).
bool runtime_started();

}  // namespace ostrel::bridge
