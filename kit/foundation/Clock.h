// Where all time comes from: media time (monotonic) and wall time, real or virtual for tests.
#pragma once

namespace kit {

class Clock {
public:
    // Monotonic seconds from an arbitrary start; the virtual media time under a virtual clock.
    static double mediaTime();
    // Seconds since 1970-01-01 UTC; under a virtual clock a fixed start plus the virtual media time.
    static double wallTime();
    static bool isVirtual();

    // Used by RunLoop (useVirtualClock / advance); other code only reads the clock.
    static void useVirtualTime(double mediaTime, double wallTimeAtZeroMediaTime);
    static void setVirtualMediaTime(double mediaTime);
    static void useRealTime();
};

} // namespace kit
