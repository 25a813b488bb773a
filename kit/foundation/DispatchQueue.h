// Work queues off the main thread: one global concurrent queue and named serial queues.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kit {

class DispatchQueue {
public:
    // Concurrent, for high-priority work such as the AI search; one worker per core.
    static DispatchQueue& global();
    // The serial queue of that name (made on first use, the same queue for the same name): its
    // tasks run one at a time in submission order.
    static DispatchQueue& serial(const std::string& name);

    // Runs `fn` on a worker thread. Post results to the main thread with kit::dispatchMain.
    void async(std::function<void()> fn);
    const std::string& name() const { return name_; }

    // Blocks until every task submitted to any queue so far has finished (used by the virtual clock).
    static void waitUntilAllIdle();

    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

private:
    struct Impl;
    DispatchQueue(std::string name, unsigned threads);

    std::string name_;
    std::unique_ptr<Impl> impl_;
};

using OnceFlag = std::once_flag;

// Runs `fn` exactly once per flag, whatever the threads racing for it.
template <class Fn>
void once(OnceFlag& flag, Fn&& fn) {
    std::call_once(flag, std::forward<Fn>(fn));
}

} // namespace kit
