// Password hashing off the request workers: a few threads take hashing jobs in turn, so a burst of
// sign-ins takes neither more than those cores from the turns nor all the memory (each hash takes
// 64 MiB). A job that has waited past its patience, or whose client has gone by its turn, is dropped.
// (A lower priority starves hashing outright on a busy machine: the thread count is the bound.)
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::matchd {

class HashingQueue {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit HashingQueue(std::size_t threads);
    ~HashingQueue();
    HashingQueue(const HashingQueue&) = delete;
    HashingQueue& operator=(const HashingQueue&) = delete;

    // Runs `work` on a hashing thread and answers true once it ran; false when it did not start
    // within `patience`, or `wanted()` answered false when its turn came.
    bool run(const std::function<void()>& work, const std::function<bool()>& wanted, Duration patience);

private:
    struct Job;
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace velmora::matchd
