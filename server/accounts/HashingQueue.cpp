#include "server/accounts/HashingQueue.h"

namespace velmora::matchd {

struct HashingQueue::Job {
    enum class State { Waiting, Running, Ran, Dropped };
    std::function<void()> work;
    std::function<bool()> wanted;
    std::chrono::steady_clock::time_point deadline;
    State state = State::Waiting;
};

HashingQueue::HashingQueue(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i)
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

void HashingQueue::serve() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (stopping_) {
            for (auto& job : waiting_)
                job->state = Job::State::Dropped;
            waiting_.clear();
            changed_.notify_all();
            return;
        }
        auto job = waiting_.front();
        waiting_.pop_front();
        job->state = Job::State::Running;
        lock.unlock();
        const bool due = std::chrono::steady_clock::now() <= job->deadline && (!job->wanted || job->wanted());
        if (due) job->work();
        lock.lock();
        job->state = due ? Job::State::Ran : Job::State::Dropped;
        changed_.notify_all();
    }
}

bool HashingQueue::run(const std::function<void()>& work, const std::function<bool()>& wanted,
                       Duration patience) {
    auto job = std::make_shared<Job>();
    job->work = work;
    job->wanted = wanted;
    job->deadline = std::chrono::steady_clock::now() + patience;
    std::unique_lock lock(mutex_);
    if (stopping_) return false;
    waiting_.push_back(job);
    changed_.notify_all();
    // Once running, a job is waited for whatever its length: its work uses the caller's state.
    changed_.wait_until(lock, job->deadline, [&] { return job->state != Job::State::Waiting; });
    if (job->state == Job::State::Waiting) {
        std::erase(waiting_, job);
        return false;
    }
    changed_.wait(lock, [&] { return job->state == Job::State::Ran || job->state == Job::State::Dropped; });
    return job->state == Job::State::Ran;
}

} // namespace velmora::matchd
