/*
 * ELOScore turns one stored rating change into display text and moves it to and from a keyed
 * archive under three keys.
 */
#include "core/rating/ELOScore.h"

#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

namespace velmora {

std::string ELOScore::stringValue() const {
    // The cast makes a negative rating print as a large unsigned number, for example -1 as
    // 18446744073709551615.
    return std::to_string(static_cast<std::uint64_t>(currentValue_));
}

std::string ELOScore::operation() const {
    // Equal values count as a gain, so 1000 and 1000 read "1000 + 0".
    const bool gained = currentValue_ >= oldValue_;
    // Unsigned so that the size of the change cannot overflow whatever the two values are.
    const std::uint64_t change =
        gained ? static_cast<std::uint64_t>(currentValue_) - static_cast<std::uint64_t>(oldValue_)
               : static_cast<std::uint64_t>(oldValue_) - static_cast<std::uint64_t>(currentValue_);
    // The old value prints signed; old 1000 and current 984 give "1000 - 16".
    return std::to_string(oldValue_) + (gained ? " + " : " - ") + std::to_string(change);
}

void ELOScore::encodeWithCoder(kit::KeyedArchiver& coder) const {
    coder.encodeString("player_id", playerID_);
    coder.encodeInt64("old_value", oldValue_);
    coder.encodeInt64("current_value", currentValue_);
}

// Reads the same three keys that encodeWithCoder writes, in the constructor's order.
std::shared_ptr<ELOScore> ELOScore::initWithCoder(kit::KeyedUnarchiver& coder) {
    return std::make_shared<ELOScore>(coder.decodeString("player_id"), coder.decodeInt64("old_value"),
                                      coder.decodeInt64("current_value"));
}

} // namespace velmora
