#include "server/accounts/HashingThreads.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace velmora::matchd {

namespace {

// The processors this process may run on (a pinned server gets fewer than the machine has).
std::size_t usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// MemAvailable (free memory plus what the kernel can reclaim), else all the physical memory.
std::size_t availableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    unsigned long long kibibytes = 0;
    while (std::getline(meminfo, line))
        if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kibibytes) == 1)
            return static_cast<std::size_t>(kibibytes) * 1024;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageBytes > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageBytes)
                                      : HashingThreads::kBytesPerHash;
}

} // namespace

std::size_t HashingThreads::fitting(std::size_t processors, std::size_t availableBytes) {
    const std::size_t memoryRoom = availableBytes / 4 / kBytesPerHash;
    return std::max<std::size_t>(1, std::min(processors, memoryRoom));
}

std::size_t HashingThreads::forMachine(std::size_t asked) {
    if (asked > 0) return asked;
    return fitting(usableProcessors(), availableMemoryBytes());
}

} // namespace velmora::matchd
