/*
 * Callers of run put a shared Job on one waiting deque under one mutex and block on one condition
 * variable that every change notifies. Each thread in serve takes the front job, marks it Running,
 * does its work outside the lock, then marks it Ran or Dropped and wakes all waiters. The
 * per-holder counts in waitingByHolder_ must move with the deque, so every single removal goes
 * through leaveWaiting; only the clear at stop empties both at once. A caller still Waiting at its
 * deadline takes its own job out, but one whose job has started waits for it to finish.
 */
#include "server/accounts/HashingQueue.h"

#include <algorithm>

namespace velmora::matchd {

// Shared by the caller in run and the thread that takes it: Waiting, then Running, then Ran or
// Dropped; a job still Waiting at stop goes straight to Dropped.
struct HashingQueue::Job {
    enum class State { Waiting, Running, Ran, Dropped };
    std::string holder;
    std::function<void()> work;
    std::function<bool()> wanted;
    std::chrono::steady_clock::time_point deadline;
    State state = State::Waiting;
};

HashingQueueLimits HashingQueueLimits::forThreads(std::size_t threads, std::size_t perThread,
                                                  std::size_t perHolder) {
    // At least one waiting slot, so zero threads or zero per thread still lets a job wait; 2
    // threads at 3 each give 6.
    return {threads, std::max<std::size_t>(1, threads * perThread), perHolder};
}

HashingQueue::HashingQueue(HashingQueueLimits limits)
    : limits_(limits) {
    for (std::size_t i = 0; i < limits_.threads; ++i)
        threads_.emplace_back([this] { serve(); });
}

HashingQueue::~HashingQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void HashingQueue::leaveWaiting(const std::shared_ptr<Job>& job) {
    std::erase(waiting_, job);
    // The entry goes at zero, so the map holds only holders with jobs still waiting and does not
    // grow with every address seen.
    if (auto held = waitingByHolder_.find(job->holder); held != waitingByHolder_.end() && --held->second == 0)
        waitingByHolder_.erase(held);
}

void HashingQueue::serve() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        // Checked before taking a job, so jobs still waiting at shutdown are marked Dropped and
        // their callers, woken by notify_all, answer false.
        if (stopping_) {
            for (auto& job : waiting_)
                job->state = Job::State::Dropped;
            waiting_.clear();
            waitingByHolder_.clear();
            changed_.notify_all();
            return;
        }
        auto job = waiting_.front();
        leaveWaiting(job);
        job->state = Job::State::Running;
        lock.unlock();
        // Checked when the turn comes, outside the lock since wanted is the caller's function; a
        // job past its deadline or no longer wanted is Dropped unrun.
        const bool due = std::chrono::steady_clock::now() <= job->deadline && (!job->wanted || job->wanted());
        if (due) job->work();
        lock.lock();
        job->state = due ? Job::State::Ran : Job::State::Dropped;
        changed_.notify_all();
    }
}

bool HashingQueue::hasRoomFor(const std::string& holder) const {
    if (waiting_.size() >= limits_.waiting) return false;
    const auto held = waitingByHolder_.find(holder);
    return held == waitingByHolder_.end() || held->second < limits_.waitingPerHolder;
}

bool HashingQueue::run(const std::string& holder, const std::function<void()>& work,
                       const std::function<bool()>& wanted, Duration patience) {
    auto job = std::make_shared<Job>();
    job->holder = holder;
    job->work = work;
    job->wanted = wanted;
    job->deadline = std::chrono::steady_clock::now() + patience;
    std::unique_lock lock(mutex_);
    // Refused at once, without waiting, when stopping, when the queue is full or when this holder
    // already has its share.
    if (stopping_ || !hasRoomFor(holder)) return false;
    waiting_.push_back(job);
    ++waitingByHolder_[holder];
    changed_.notify_all();
    // Once running, a job is waited for whatever its length: its work uses the caller's state.
    changed_.wait_until(lock, job->deadline, [&] { return job->state != Job::State::Waiting; });
    // No thread took it by the deadline, so the caller removes it itself; left queued, a thread
    // could later run work whose captured state is gone.
    if (job->state == Job::State::Waiting) {
        leaveWaiting(job);
        return false;
    }
    changed_.wait(lock, [&] { return job->state == Job::State::Ran || job->state == Job::State::Dropped; });
    return job->state == Job::State::Ran;
}

} // namespace velmora::matchd
