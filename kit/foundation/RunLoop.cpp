/*
 * Runs the main thread's work: timers keyed by due time and scheduling order, filled from any
 * thread under one mutex, and frame observers called after each pass. A scheduler wakes the loop
 * through a condition variable and an optional wake handler. run and runOnce sleep until the next
 * timer or frame tick, run due work, then call the observers. With the virtual clock nothing
 * sleeps: advance and runUntilIdle move a virtual now from instant to instant through
 * stepVirtualTime, waiting for worker queues to go idle so their posts count.
 */
#include "kit/foundation/RunLoop.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

namespace {

// Static initialisation runs on the thread that starts the program.
const std::thread::id mainThreadId = std::this_thread::get_id();

// Due times computed by different sums of the same delays may differ in the last bit.
constexpr double kTimeTolerance = 1e-9;
// A fixed day for the virtual wall clock: 2024-01-01 00:00:00 UTC.
constexpr double kVirtualWallStart = 1704067200;

bool isFrameTick(double t) {
    // Rounding to the nearest tick and comparing within the tolerance lets a time a hair off a
    // multiple of the frame interval still count as a tick.
    double frames = std::round(t / RunLoop::kFrameInterval);
    return std::fabs(t - frames * RunLoop::kFrameInterval) < kTimeTolerance;
}

double nextFrameTick(double t) {
    // The tolerance, added in frames, lifts a time just short of a tick onto it, so on tick 3 or a
    // hair below it this returns tick 4.
    double frames = std::floor(t / RunLoop::kFrameInterval + kTimeTolerance);
    return (frames + 1) * RunLoop::kFrameInterval;
}

} // namespace

void dispatchMain(std::function<void()> fn) { RunLoop::sharedInstance().dispatch(std::move(fn)); }

void dispatchAfter(double seconds, std::function<void()> fn) {
    RunLoop::sharedInstance().dispatchAfter(seconds, std::move(fn));
}

void performAfter(const void* owner, const std::string& key, double seconds, std::function<void()> fn) {
    RunLoop::sharedInstance().performAfter(owner, key, seconds, std::move(fn));
}

void cancelPerforms(const void* owner, const std::string& key) { RunLoop::sharedInstance().cancelPerforms(owner, key); }

void cancelAllPerforms(const void* owner) { RunLoop::sharedInstance().cancelAllPerforms(owner); }

bool isMainThread() { return std::this_thread::get_id() == mainThreadId; }

RunLoop::RunLoop() = default;

RunLoop& RunLoop::sharedInstance() {
    static auto* loop = new RunLoop;
    return *loop;
}

// --- Scheduling ---

void RunLoop::schedule(double seconds, std::function<void()> fn, const void* owner, const std::string& key) {
    if (!fn) return;
    if (!(seconds > 0)) seconds = 0; // NaN and negatives mean the next pass
    {
        std::lock_guard lock(mutex_);
        double now = virtual_ ? virtualNow_ : Clock::mediaTime();
        // Equal due times keep scheduling order, since the map sorts by the pair (time, order).
        timers_.emplace(TimerKey{now + seconds, nextOrder_++}, Timer{std::move(fn), owner, key});
    }
    // The lock is released first, so the woken thread can take it at once. The handler is a second
    // wake signal, read without the mutex.
    wake_.notify_all();
    if (WakeHandler wake = wakeHandler_.load(std::memory_order_acquire)) wake();
}

double RunLoop::secondsUntilNextWork() const {
    const double due = nextDueTime();
    if (std::isinf(due)) return due;
    double now;
    {
        std::lock_guard lock(mutex_);
        now = virtual_ ? virtualNow_ : Clock::mediaTime();
    }
    return std::max(0.0, due - now);
}

void RunLoop::setWakeHandler(WakeHandler handler) { wakeHandler_.store(handler, std::memory_order_release); }

void RunLoop::dispatch(std::function<void()> fn) { schedule(0, std::move(fn), nullptr, {}); }

void RunLoop::dispatchAfter(double seconds, std::function<void()> fn) {
    schedule(seconds, std::move(fn), nullptr, {});
}

void RunLoop::performAfter(const void* owner, const std::string& key, double seconds, std::function<void()> fn) {
    schedule(seconds, std::move(fn), owner, key);
}

void RunLoop::cancelPerforms(const void* owner, const std::string& key) {
    std::vector<std::function<void()>> cancelled; // destroyed outside the lock: captures may post
    {
        std::lock_guard lock(mutex_);
        for (auto it = timers_.begin(); it != timers_.end();) {
            // A null owner matches nothing, so work from dispatch and dispatchAfter, filed with no
            // owner, cannot be cancelled here.
            if (owner && it->second.owner == owner && it->second.key == key) {
                cancelled.push_back(std::move(it->second.fn));
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void RunLoop::cancelAllPerforms(const void* owner) {
    std::vector<std::function<void()>> cancelled;
    {
        std::lock_guard lock(mutex_);
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (owner && it->second.owner == owner) {
                cancelled.push_back(std::move(it->second.fn));
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool RunLoop::hasPendingWork() const {
    std::lock_guard lock(mutex_);
    return !timers_.empty();
}

double RunLoop::nextDueTime() const {
    std::lock_guard lock(mutex_);
    return timers_.empty() ? std::numeric_limits<double>::infinity() : timers_.begin()->first.first;
}

// Runs the work due at `now` that was scheduled before this pass began; work it schedules for the
// same instant waits for the next pass.
bool RunLoop::runDueWork(double now) {
    uint64_t passLimit;
    {
        std::lock_guard lock(mutex_);
        // Work scheduled from here on gets an order at or above this limit, so a timer that
        // schedules more for the same instant leaves it for the next pass.
        passLimit = nextOrder_;
    }
    bool ranAny = false;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            // Takes the earliest due entry. The lock is dropped while fn runs, so fn may schedule
            // or cancel, and the search starts over each time.
            auto it = std::find_if(timers_.begin(), timers_.end(), [&](const auto& entry) {
                return entry.first.first <= now + kTimeTolerance && entry.first.second < passLimit;
            });
            if (it == timers_.end() || it->first.first > now + kTimeTolerance) break;
            fn = std::move(it->second.fn);
            timers_.erase(it);
        }
        fn();
        ranAny = true;
    }
    return ranAny;
}

bool RunLoop::callFrameObservers(double mediaTime) {
    std::vector<std::shared_ptr<FrameObserver>> observers;
    {
        std::lock_guard lock(mutex_);
        // A copy, so observers may add or remove observers during the calls; `removed` skips those
        // reset in the meantime.
        observers = frameObservers_;
    }
    bool busy = false;
    for (auto& observer : observers) {
        if (observer->removed) continue;
        // fn is called before ||, so every observer runs even after one has reported busy.
        busy = observer->fn(mediaTime) || busy;
    }
    return busy;
}

Observation RunLoop::addFrameObserver(std::function<bool(double mediaTime)> fn) {
    auto observer = std::make_shared<FrameObserver>();
    observer->fn = std::move(fn);
    {
        std::lock_guard lock(mutex_);
        frameObservers_.push_back(observer);
    }
    // Wakes a run that may be sleeping idle for half a second, so the new observer is called soon.
    wake_.notify_all();
    std::weak_ptr<FrameObserver> weak = observer;
    return Observation([this, weak] {
        auto observer = weak.lock();
        if (!observer) return;
        observer->removed = true;
        std::lock_guard lock(mutex_);
        std::erase(frameObservers_, observer);
    });
}

// --- Real clock ---

bool RunLoop::runOnce(double maxWaitSeconds) {
    // Waits only on the real clock, and no longer than the next timer; a schedule or stop wakes it
    // early. Returns whether any observer is still busy.
    if (!virtual_ && maxWaitSeconds > 0) {
        std::unique_lock lock(mutex_);
        double now = Clock::mediaTime();
        double due = timers_.empty() ? std::numeric_limits<double>::infinity() : timers_.begin()->first.first;
        double until = std::min(due, now + maxWaitSeconds);
        if (until > now && !stopRequested_) {
            auto wait = std::chrono::duration<double>(until - now);
            wake_.wait_for(lock, wait);
        }
    }
    double now = virtual_ ? virtualNow_ : Clock::mediaTime();
    runDueWork(now);
    return callFrameObservers(virtual_ ? virtualNow_ : Clock::mediaTime());
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        // A stop requested before run starts is cleared here.
        stopRequested_ = false;
    }
    bool busy = true;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) break;
        }
        double now = Clock::mediaTime();
        // While an observer reports busy, the loop sleeps to the next frame tick; otherwise it
        // sleeps up to half a second, cut short by due timers or wakes.
        double wait = busy ? std::max(0.0, nextFrameTick(now) - now) : 0.5;
        if (wait > 0 && !virtual_) {
            std::unique_lock lock(mutex_);
            double due = timers_.empty() ? std::numeric_limits<double>::infinity() : timers_.begin()->first.first;
            double until = std::min(due, now + wait);
            if (until > now && !stopRequested_) wake_.wait_for(lock, std::chrono::duration<double>(until - now));
        }
        runDueWork(virtual_ ? virtualNow_ : Clock::mediaTime());
        busy = callFrameObservers(virtual_ ? virtualNow_ : Clock::mediaTime());
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

// --- Virtual clock ---

void RunLoop::useVirtualClock(double startMediaTime) {
    DispatchQueue::waitUntilAllIdle();
    // Declared before the lock so the dropped timers are destroyed after it is released; pending
    // work is discarded, not run.
    std::map<TimerKey, Timer> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(timers_);
        virtual_ = true;
        virtualNow_ = startMediaTime;
    }
    Clock::useVirtualTime(startMediaTime, kVirtualWallStart);
}

void RunLoop::useRealClock() {
    DispatchQueue::waitUntilAllIdle();
    std::map<TimerKey, Timer> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(timers_);
        virtual_ = false;
    }
    Clock::useRealTime();
}

bool RunLoop::usesVirtualClock() const {
    std::lock_guard lock(mutex_);
    return virtual_;
}

void RunLoop::setVirtualNow(double now) {
    {
        std::lock_guard lock(mutex_);
        virtualNow_ = now;
    }
    // Keeps Clock's media time equal to the loop's virtual now.
    Clock::setVirtualMediaTime(now);
}

// Everything due at this instant, including what workers and the work itself post for it.
bool RunLoop::drainInstant(double now) {
    bool ranAny = false;
    for (;;) {
        // Workers may post for this instant, so the loop waits for them before each pass and again
        // before deciding that nothing more is due.
        DispatchQueue::waitUntilAllIdle();
        if (runDueWork(now)) {
            ranAny = true;
            continue;
        }
        DispatchQueue::waitUntilAllIdle();
        if (nextDueTime() > now + kTimeTolerance) return ranAny;
    }
}

bool RunLoop::hasFrameObservers() const {
    std::lock_guard lock(mutex_);
    return !frameObservers_.empty();
}

bool RunLoop::stepVirtualTime(double target, bool untilIdle) {
    double now;
    {
        std::lock_guard lock(mutex_);
        now = virtualNow_;
    }
    // The starting instant had its frame at the end of the previous step, unless this step is empty.
    bool freshStart = untilIdle || target <= now;
    double framesCalledAt = freshStart ? -std::numeric_limits<double>::infinity() : now;
    bool observersBusy = false;
    // runUntilIdle asks the observers first, and after any work, whether an animation is in flight.
    bool frameWanted = untilIdle;
    for (;;) {
        // In runUntilIdle, any work that ran asks for another frame at this instant.
        if (drainInstant(now)) frameWanted = frameWanted || untilIdle;
        bool hasObservers = hasFrameObservers();
        bool frameInstant = frameWanted || isFrameTick(now) || (!untilIdle && now >= target);
        frameWanted = false;
        // Observers run at most once per instant, then the loop drains what they scheduled for it.
        if (hasObservers && frameInstant && framesCalledAt != now) {
            framesCalledAt = now;
            observersBusy = callFrameObservers(now);
            continue; // run what the observers scheduled for this instant
        }
        if (!hasObservers) observersBusy = false;
        double due = nextDueTime();
        // runUntilIdle returns true once no timer is left and no observer is busy, and false if it
        // reaches the target first; advance returns true at the target.
        if (untilIdle && std::isinf(due) && !observersBusy) return true;
        if (now >= target) return !untilIdle;
        double next = std::min(target, due);
        // Frame ticks are stepped through only when observers exist, and in runUntilIdle only
        // while one is busy, so an idle runUntilIdle jumps straight to the next timer. For
        // example, advance from 0 to 1 with one observer and a timer at 0.5 calls the observer at
        // each tick after 0, runs the timer at 0.5, and calls the observer once more at 1.
        if (hasObservers && (!untilIdle || observersBusy)) next = std::min(next, nextFrameTick(now));
        now = std::max(now, next);
        setVirtualNow(now);
    }
}

void RunLoop::advance(double seconds) {
    double start;
    {
        std::lock_guard lock(mutex_);
        start = virtualNow_;
    }
    // A negative `seconds` becomes 0: a step of no length that may still call the observers once
    // at now.
    stepVirtualTime(start + std::max(0.0, seconds), false);
}

bool RunLoop::runUntilIdle(double maxSeconds) {
    double start;
    {
        std::lock_guard lock(mutex_);
        start = virtualNow_;
    }
    return stepVirtualTime(start + std::max(0.0, maxSeconds), true);
}

} // namespace kit
