// Password hashing off the request workers: a few threads take hashing jobs in turn, so a burst of
// sign-ins takes neither more than those cores from the turns nor all the memory (each hash takes
// 64 MiB). A job that has waited past its patience, or whose client has gone by its turn, is dropped.
// Every waiting job holds a request worker, so only a few may wait: past them, or past a holder's
// own share, a job is refused at once and its client told to come back, and the other routes keep
// their workers whatever floods the sign-ins.
// (A lower priority starves hashing outright on a busy machine: the thread count is the bound.)
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::matchd {

struct HashingQueueLimits {
    std::size_t threads = 1;
    // Jobs waiting for a thread at once, in all and of one holder (a client address, a player).
    std::size_t waiting = 4;
    std::size_t waitingPerHolder = 2;

    // Room for `perThread` waiting jobs a thread: a job waits about that many jobs' time at most.
    static HashingQueueLimits forThreads(std::size_t threads, std::size_t perThread, std::size_t perHolder);
};

class HashingQueue {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit HashingQueue(HashingQueueLimits limits);
    ~HashingQueue();
    HashingQueue(const HashingQueue&) = delete;
    HashingQueue& operator=(const HashingQueue&) = delete;

    // Runs `work` on a hashing thread and answers true once it ran; false at once when the queue or
    // `holder`'s share of it is full, or when it did not start within `patience`, or `wanted()`
    // answered false when its turn came.
    bool run(const std::string& holder, const std::function<void()>& work, const std::function<bool()>& wanted,
             Duration patience);

private:
    struct Job;
    void serve();
    bool hasRoomFor(const std::string& holder) const;
    void leaveWaiting(const std::shared_ptr<Job>& job);

    HashingQueueLimits limits_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> waiting_;
    std::map<std::string, std::size_t> waitingByHolder_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace velmora::matchd
