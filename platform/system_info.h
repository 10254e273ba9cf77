// Facts about the running system: memory and the processes it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// Total physical memory in bytes as the system reports it; 0 when the query fails.
std::uint64_t total_physical_memory();

struct ProcessInfo {
  int pid = 0;
  std::string name;               // the process's short name (on Linux /proc/PID/comm)
  std::vector<std::string> args;  // its command line, program first
};

// Hands the memory this process has freed but its allocator still keeps back to the system, where
// the allocator can (glibc's); elsewhere does nothing.
void return_free_memory();

// A snapshot of the system's processes. Processes that end during the scan, or whose details
// cannot be read, are left out or have what could be read.
std::vector<ProcessInfo> list_processes();

}  // namespace ostrel
