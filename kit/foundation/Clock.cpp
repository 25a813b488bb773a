/*
 * Keeps one process-wide clock that is either the real steady and system clocks or a virtual time
 * held in three atomics. Virtual wall time is a fixed base plus virtual media time, so both
 * advance together when the media time is set.
 */
#include "kit/foundation/Clock.h"

#include <atomic>
#include <chrono>

namespace kit {

namespace {

std::atomic<bool> virtualMode{false};
std::atomic<double> virtualMediaTime{0};
std::atomic<double> virtualWallBase{0};

} // namespace

double Clock::mediaTime() {
    // Real media time is seconds of steady_clock since its own epoch.
    if (virtualMode.load(std::memory_order_acquire)) return virtualMediaTime.load(std::memory_order_acquire);
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

double Clock::wallTime() {
    if (virtualMode.load(std::memory_order_acquire))
        return virtualWallBase.load(std::memory_order_acquire) + virtualMediaTime.load(std::memory_order_acquire);
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

bool Clock::isVirtual() { return virtualMode.load(std::memory_order_acquire); }

void Clock::useVirtualTime(double mediaTime, double wallTimeAtZeroMediaTime) {
    virtualMediaTime.store(mediaTime, std::memory_order_release);
    virtualWallBase.store(wallTimeAtZeroMediaTime, std::memory_order_release);
    // The mode flag is stored last with release order, so a reader that sees virtual mode also
    // sees the new time and base.
    virtualMode.store(true, std::memory_order_release);
}

void Clock::setVirtualMediaTime(double mediaTime) { virtualMediaTime.store(mediaTime, std::memory_order_release); }

// Only the flag changes; the stored virtual values wait to be overwritten by the next
// useVirtualTime.
void Clock::useRealTime() { virtualMode.store(false, std::memory_order_release); }

} // namespace kit
