/*
 * Stores a Play as four byte-wide fields and archives each field as a 32-bit integer.
 */
#include "core/game/PlayObject.h"

#include "core/board/PlayHelper.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

namespace velmora {

PlayObject::PlayObject(const Play& play)
    : kind_(play.kind), positionX_(play.position.x), positionY_(play.position.y), subState_(play.subState) {}

// Rebuilds the Play from the fields, so a Play passes through the object unchanged.
Play PlayObject::play() const { return Play{TilePosition{positionX_, positionY_}, kind_, subState_}; }

std::string PlayObject::description() const { return PlayHelper::display(play()); }

void PlayObject::encodeWithCoder(kit::KeyedArchiver& coder) const {
    // Each field is widened to int32 on write, and initWithCoder narrows it back.
    coder.encodeInt32("kind", kind_);
    coder.encodeInt32("position_x", positionX_);
    coder.encodeInt32("position_y", positionY_);
    coder.encodeInt32("sub_state", subState_);
}

std::shared_ptr<PlayObject> PlayObject::initWithCoder(kit::KeyedUnarchiver& coder) {
    // Each field is one byte wide: the low 8 bits are kept, as the game has always read them.
    auto play = std::make_shared<PlayObject>();
    play->kind_ = static_cast<std::uint8_t>(coder.decodeInt32("kind"));
    // The positions are signed bytes: a stored 255 reads back as -1 and 200 as -56. For kind and
    // sub_state, 300 reads back as 44.
    play->positionX_ = static_cast<std::int8_t>(coder.decodeInt32("position_x"));
    play->positionY_ = static_cast<std::int8_t>(coder.decodeInt32("position_y"));
    play->subState_ = static_cast<std::uint8_t>(coder.decodeInt32("sub_state"));
    return play;
}

} // namespace velmora
