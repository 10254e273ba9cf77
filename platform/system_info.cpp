/*
 * Reads system facts from Linux interfaces: total memory from sysinfo, processes from the numeric
 * folders of /proc, and, under glibc, hands freed heap memory back with malloc_trim. For each
 * process, comm is read before cmdline: a process whose comm cannot be read is left out, while one
 * whose cmdline cannot be read keeps empty args.
 */
#include "platform/system_info.h"

#include <dirent.h>
#include <sys/sysinfo.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/fs.h"

namespace ostrel {

std::uint64_t total_physical_memory() {
  struct sysinfo si;
  if (::sysinfo(&si) != 0) return 0;
  // totalram counts units of mem_unit bytes; both are widened to 64 bits before multiplying so
  // large counts cannot overflow.
  return static_cast<std::uint64_t>(si.totalram) * static_cast<std::uint64_t>(si.mem_unit);
}

std::vector<ProcessInfo> list_processes() {
  std::vector<ProcessInfo> out;
  DIR* dir = ::opendir("/proc");
  if (!dir) return out;
  while (dirent* ent = ::readdir(dir)) {
    const char* n = ent->d_name;
    // Only all-digit names are process folders; entries such as "self" are skipped.
    if (!*n || !std::all_of(n, n + std::strlen(n), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    std::filesystem::path base = std::filesystem::path("/proc") / n;
    auto comm = read_file(base / "comm");
    if (!comm) continue;  // gone already
    ProcessInfo p;
    p.pid = std::atoi(n);
    p.name = std::move(*comm);
    if (!p.name.empty() && p.name.back() == '\n') p.name.pop_back();
    if (auto cmdline = read_file(base / "cmdline")) {
      const std::string& c = *cmdline;
      size_t start = 0;
      // cmdline holds NUL-ended arguments: "ls\0-l\0" gives "ls" and "-l", with no empty argument
      // after the last NUL.
      while (start < c.size()) {
        size_t end = c.find('\0', start);
        if (end == std::string::npos) end = c.size();
        p.args.emplace_back(c, start, end - start);
        start = end + 1;
      }
    }
    out.push_back(std::move(p));
  }
  ::closedir(dir);
  return out;
}

void return_free_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace ostrel
