// The main thread's run loop: main-queue work, timers, delayed performs and frame observers.
#pragma once

#include "kit/foundation/Observation.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kit {

// Runs `fn` on the main thread in the next pass of the main run loop. Callable from any thread.
void dispatchMain(std::function<void()> fn);
// Runs `fn` on the main thread after `seconds` (0 means the next pass). Not cancellable.
void dispatchAfter(double seconds, std::function<void()> fn);
// Runs `fn` on the main thread after `seconds`, unless cancelPerforms(owner, key) comes first.
// Several performs may wait under the same owner and key; cancelling removes them all.
void performAfter(const void* owner, const std::string& key, double seconds, std::function<void()> fn);
void cancelPerforms(const void* owner, const std::string& key);
// Cancels every pending perform of `owner`, whatever its key (for destructors).
void cancelAllPerforms(const void* owner);
// True on the thread that started the program.
bool isMainThread();

class RunLoop {
public:
    // Length of one frame step: frame observers run at multiples of it.
    static constexpr double kFrameInterval = 1.0 / 60.0;

    // The main thread's loop; made on first use and never destroyed (workers may post at exit).
    static RunLoop& sharedInstance();

    // --- Real clock (the window host) ---

    // Runs passes until stop(). Each pass runs due work, then calls the frame observers; between
    // passes it sleeps until the next frame (while an observer is busy), timer or posted task.
    void run();
    // Makes run() return after the current pass. Callable from any thread.
    void stop();
    // One pass for a host with its own event loop: waits up to `maxWaitSeconds` for due work when
    // nothing is due, runs what is due, then calls the frame observers. Returns whether one of them
    // is busy (wants the next frame).
    bool runOnce(double maxWaitSeconds = 0);
    // For a host that sleeps in its own event loop: seconds until the earliest timer or posted task
    // is due (0 when one is due now, infinity when none waits).
    double secondsUntilNextWork() const;
    // Called, on the scheduling thread, each time work is posted or a timer set, so that a host
    // sleeping in its own event loop wakes for it. Must be cheap and callable from any thread.
    using WakeHandler = void (*)();
    void setWakeHandler(WakeHandler handler);

    // --- Virtual clock (tests and tools) ---
    //
    // Contract, on the main thread:
    // - useVirtualClock() waits for in-flight worker tasks, drops all pending main work and timers,
    //   and sets media time to `startMediaTime`. Wall time is a fixed day plus media time.
    // - Time moves only through advance() and runUntilIdle(). Worker tasks take no virtual time:
    //   before time moves, the loop waits for every queued and running worker task to finish and runs
    //   what they posted to the main thread. A worker task must therefore end on its own (it must
    //   not wait for the main thread or for virtual time to pass).
    // - At each instant, due work runs in time order, ties in scheduling order; work scheduled for
    //   the same instant (dispatchMain, dispatchAfter(0)) runs before time moves on.
    // - Frame observers are called at every multiple of kFrameInterval that time passes through
    //   and once at the end of advance() (advance(0) included), with the media time of that
    //   instant, after that instant's due work.
    void useVirtualClock(double startMediaTime = 0);
    void useRealClock();
    bool usesVirtualClock() const;

    // Moves virtual time forward by `seconds`, running everything that falls due on the way.
    void advance(double seconds);
    // Moves virtual time forward until no main work, timer or worker task is pending and no frame
    // observer is busy, stepping straight to the next timer or frame. Returns false (and stops) when
    // that takes more than `maxSeconds` of virtual time, e.g. a perform that reschedules itself.
    bool runUntilIdle(double maxSeconds = 3600);

    // --- Frames ---

    // `fn` gets the media time of each frame; it returns true while it is busy (an animation in
    // flight), which keeps the real loop ticking at frame rate and runUntilIdle() stepping frames.
    Observation addFrameObserver(std::function<bool(double mediaTime)> fn);

    // --- Scheduling (the free functions above forward here) ---

    void dispatch(std::function<void()> fn);
    void dispatchAfter(double seconds, std::function<void()> fn);
    void performAfter(const void* owner, const std::string& key, double seconds, std::function<void()> fn);
    void cancelPerforms(const void* owner, const std::string& key);
    void cancelAllPerforms(const void* owner);
    // Main work or timers waiting (worker tasks not counted).
    bool hasPendingWork() const;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    struct Timer {
        std::function<void()> fn;
        const void* owner = nullptr;
        std::string key;
    };
    struct FrameObserver {
        std::function<bool(double)> fn;
        bool removed = false;
    };
    using TimerKey = std::pair<double, uint64_t>; // due time, scheduling order

    RunLoop();
    void schedule(double seconds, std::function<void()> fn, const void* owner, const std::string& key);
    bool runDueWork(double now);
    bool callFrameObservers(double mediaTime);
    double nextDueTime() const;
    bool drainInstant(double now);
    bool hasFrameObservers() const;
    bool stepVirtualTime(double target, bool untilIdle);
    void setVirtualNow(double now);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<TimerKey, Timer> timers_;
    uint64_t nextOrder_ = 0;
    std::vector<std::shared_ptr<FrameObserver>> frameObservers_;
    bool stopRequested_ = false;
    bool virtual_ = false;
    double virtualNow_ = 0;
    std::atomic<WakeHandler> wakeHandler_{nullptr};
};

} // namespace kit
