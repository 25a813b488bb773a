#include "core/game/ExtraPlayQueue.h"

#include <algorithm>
#include <limits>

namespace velmora {

void ExtraPlayQueue::offsetTemporaryCountExtraPlayCountByTurnAfterDelay(std::int64_t offset, std::uint64_t cap,
                                                                        double delay) {
    const auto limit = static_cast<std::int64_t>(std::min<std::uint64_t>(cap, std::numeric_limits<std::int64_t>::max()));
    temporaryCount_ = std::min(temporaryCount_ + offset, limit);
    if (auto listener = delegate()) listener->temporaryCountChangedDelay(temporaryCount_, delay);
}

} // namespace velmora
