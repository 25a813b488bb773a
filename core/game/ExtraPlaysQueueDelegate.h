#pragma once

#include <cstdint>

namespace velmora {

/// Told when the extra plays earned in the current turn change (the owning player).
class ExtraPlaysQueueDelegate {
public:
    virtual ~ExtraPlaysQueueDelegate() = default;
    virtual void temporaryCountChangedDelay(std::int64_t count, double delay) = 0;
};

} // namespace velmora
