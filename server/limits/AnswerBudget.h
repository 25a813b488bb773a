// The bytes of answer bodies the workers hold at once. A slow client keeps its answer in memory for
// as long as it takes to read it, so without a bound many of them take the server's memory; a worker
// whose answer finds no room waits briefly, then refuses it. Safe from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace velmora::matchd {

class AnswerBudget {
public:
    // Bytes taken from the budget; given back when destroyed.
    class Share {
    public:
        Share(AnswerBudget& budget, std::size_t bytes);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        AnswerBudget& budget_;
        std::size_t bytes_;
    };

    // `patience`: how long a worker waits for room.
    AnswerBudget(std::size_t bytes, std::chrono::milliseconds patience);

    // Smaller answers take nothing from the budget, so they (health, a turn) are never refused for room.
    static constexpr std::size_t kCountedFrom = 64 * 1024;

    // Room for `bytes`, once the others give back enough within the patience; none when they did not.
    // An answer larger than the whole budget goes only when nothing else is held.
    std::unique_ptr<Share> take(std::size_t bytes);
    std::size_t held() const;

private:
    bool hasRoomFor(std::size_t bytes) const;
    void giveBack(std::size_t bytes);

    const std::size_t capacity_;
    const std::chrono::milliseconds patience_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t held_ = 0;
};

} // namespace velmora::matchd
