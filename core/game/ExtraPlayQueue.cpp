/*
 * Keeps a player's count of extra plays earned this turn, changes it by a capped offset that the
 * delegate hears of, and archives it under the single key "count".
 */
#include "core/game/ExtraPlayQueue.h"

#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <algorithm>
#include <limits>

namespace velmora {

void ExtraPlayQueue::offsetTemporaryCount(std::int64_t offset, std::uint64_t cap, double delay) {
    // The cap is unsigned, so it is clipped to the largest int64 before the comparison; e.g. count
    // 3, offset 2 and cap 4 give 4.
    const auto limit = static_cast<std::int64_t>(std::min<std::uint64_t>(cap, std::numeric_limits<std::int64_t>::max()));
    std::int64_t sum = 0;
    if (__builtin_add_overflow(temporaryCount_, offset, &sum)) sum = offset > 0 ? limit : 0;
    temporaryCount_ = std::min(sum, limit);
    if (auto listener = delegate()) listener->temporaryCountChangedDelay(temporaryCount_, delay);
}

void ExtraPlayQueue::encodeWithCoder(kit::KeyedArchiver& coder) const { coder.encodeInt64("count", temporaryCount_); }

std::shared_ptr<ExtraPlayQueue> ExtraPlayQueue::initWithCoder(kit::KeyedUnarchiver& coder) {
    auto queue = std::make_shared<ExtraPlayQueue>();
    queue->temporaryCount_ = coder.decodeInt64("count");
    if (queue->temporaryCount_ < 0) coder.failWithError("a negative count of extra plays");
    return queue;
}

} // namespace velmora
