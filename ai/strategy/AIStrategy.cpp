/*
 * Archives a strategy's level, name, player turn and target board under fixed keys, and reads them
 * back with range checks.
 */
#include "ai/strategy/AIStrategy.h"

namespace velmora {

void AIStrategy::encodeWithCoder(kit::KeyedArchiver& coder) const {
    coder.encodeInt64("level", static_cast<std::int64_t>(level_));
    coder.encodeString("name", name_);
    coder.encodeInt64("playerTurn", playerTurn_);
    coder.encodeObject("state", state_);
}

void AIStrategy::decodeFields(kit::KeyedUnarchiver& coder) {
    const std::int64_t level = coder.decodeInt64("level");
    const std::int64_t playerTurn = coder.decodeInt64("playerTurn");
    // Checked before the casts: the level must fit in 32 bits and the player turn must be 0 or 1,
    // and anything else reports an error to the coder.
    if (level < 0 || level > UINT32_MAX) coder.failWithError("strategy level out of range");
    if (playerTurn != 0 && playerTurn != 1) coder.failWithError("strategy player turn out of range");
    level_ = static_cast<AILevel>(level);
    playerTurn_ = static_cast<unsigned>(playerTurn);
    name_ = coder.decodeString("name");
    state_ = coder.decodeObject<GameboardStateContainer>("state");
}

} // namespace velmora
