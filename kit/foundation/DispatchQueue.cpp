/*
 * Runs tasks on pools of worker threads, each pool draining its own FIFO, and keeps one
 * process-wide count of unfinished tasks across all queues. async counts a task before it enqueues
 * it. A worker uncounts it only after the task has run and its captures are released, so
 * waitUntilAllIdle returns only once all submitted work is finished. The global and serial queues
 * are allocated on the heap and never destroyed.
 */
#include "kit/foundation/DispatchQueue.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <thread>
#include <vector>

namespace kit {

namespace {

// Counts tasks submitted and not yet finished on every queue, so the virtual clock can wait for them.
class OutstandingWork {
public:
    void begin() {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    void end() {
        std::lock_guard lock(mutex_);
        // Waiters are woken only when the count reaches zero.
        if (--count_ == 0) idle_.notify_all();
    }
    void waitUntilIdle() {
        std::unique_lock lock(mutex_);
        // Returns at once when nothing is outstanding; tasks submitted during the wait keep it
        // waiting.
        idle_.wait(lock, [this] { return count_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    size_t count_ = 0;
};

OutstandingWork& outstanding() {
    static auto* work = new OutstandingWork;
    return *work;
}

} // namespace

struct DispatchQueue::Impl {
    std::mutex mutex;
    std::condition_variable available;
    std::deque<std::function<void()>> tasks;
    std::vector<std::thread> workers;
    bool stopping = false;

    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                available.wait(lock, [this] { return stopping || !tasks.empty(); });
                // During stopping, a worker exits only once the deque is empty, so queued tasks
                // still run before the destructor's joins return.
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            // The task runs outside the lock, so other workers can take tasks meanwhile.
            task();
            task = nullptr; // release captures before the task counts as finished
            outstanding().end();
        }
    }
};

DispatchQueue::DispatchQueue(std::string name, unsigned threads) : name_(std::move(name)), impl_(new Impl) {
    // A raw Impl pointer is safe here because the destructor joins every worker before impl_ is
    // destroyed.
    for (unsigned i = 0; i < threads; ++i) impl_->workers.emplace_back([impl = impl_.get()] { impl->work(); });
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->available.notify_all();
    for (auto& worker : impl_->workers) worker.join();
}

DispatchQueue& DispatchQueue::global() {
    // Never destroyed: tasks may still run while the program exits.
    static auto* queue = new DispatchQueue("global", std::max(2u, std::thread::hardware_concurrency()));
    return *queue;
}

DispatchQueue& DispatchQueue::serial(const std::string& name) {
    static std::mutex registryMutex;
    static auto* registry = new std::map<std::string, DispatchQueue*>;
    std::lock_guard lock(registryMutex);
    // operator[] inserts a null entry for a new name, which is then filled once under the lock;
    // entries are never removed, so returned references stay valid.
    auto& queue = (*registry)[name];
    if (!queue) queue = new DispatchQueue(name, 1);
    return *queue;
}

void DispatchQueue::async(std::function<void()> fn) {
    // An empty function is dropped before it is counted.
    if (!fn) return;
    // Counting before the push keeps a fast worker's end() from running before this begin() and
    // wrapping the unsigned count below zero.
    outstanding().begin();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->tasks.push_back(std::move(fn));
    }
    impl_->available.notify_one();
}

void DispatchQueue::waitUntilAllIdle() { outstanding().waitUntilIdle(); }

} // namespace kit
