/*
 * Counts the answer bytes held by live Shares under one mutex. take waits on the condition
 * variable, for up to the patience, until there is room, and each Share's destructor gives its
 * bytes back and wakes every waiter.
 */
#include "server/limits/AnswerBudget.h"

#include <algorithm>

namespace velmora::matchd {

AnswerBudget::Share::Share(AnswerBudget& budget, std::size_t bytes)
    : budget_(budget)
    , bytes_(bytes) {}

AnswerBudget::Share::~Share() {
    budget_.giveBack(bytes_);
}

AnswerBudget::AnswerBudget(std::size_t bytes, std::chrono::milliseconds patience)
    : capacity_(bytes)
    , patience_(patience) {}

bool AnswerBudget::hasRoomFor(std::size_t bytes) const {
    // Example: with 1 MiB capacity and 900 KiB held, a 200 KiB answer waits. The min keeps the
    // subtraction from wrapping.
    return held_ == 0 || bytes <= capacity_ - std::min(held_, capacity_);
}

std::unique_ptr<AnswerBudget::Share> AnswerBudget::take(std::size_t bytes) {
    // Small answers still get a Share, so callers treat every answer alike; its destructor gives
    // back nothing.
    if (bytes < kCountedFrom) return std::make_unique<Share>(*this, 0);
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, patience_, [&] { return hasRoomFor(bytes); })) return nullptr;
    held_ += bytes;
    return std::make_unique<Share>(*this, bytes);
}

std::size_t AnswerBudget::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void AnswerBudget::giveBack(std::size_t bytes) {
    if (bytes == 0) return;
    {
        std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    freed_.notify_all();
}

} // namespace velmora::matchd
