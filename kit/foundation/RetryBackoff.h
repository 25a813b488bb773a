#pragma once

namespace kit {

/// The waits between the tries of something that fails while a service is out of reach: the first
/// delay, doubled after each try up to the longest, and the first again once a try succeeds. A value:
/// each client keeps its own.
class RetryBackoff {
public:
    static constexpr double kFirstDelay = 1;
    /// Short, so that a client notices within seconds that the service is back after an outage.
    static constexpr double kLongestDelay = 4;

    constexpr RetryBackoff() = default;
    constexpr RetryBackoff(double firstDelay, double longestDelay)
        : firstDelay_(firstDelay)
        , longestDelay_(longestDelay)
        , nextDelay_(firstDelay) {}

    /// The wait before the next try; the one after it is twice as long, at most the longest.
    double takeDelay();
    /// A try succeeded: the next wait is the first delay again.
    void reset();
    double firstDelay() const { return firstDelay_; }

private:
    double firstDelay_ = kFirstDelay;
    double longestDelay_ = kLongestDelay;
    double nextDelay_ = kFirstDelay;
};

} // namespace kit
