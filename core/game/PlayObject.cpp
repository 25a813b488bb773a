#include "core/game/PlayObject.h"

#include "core/board/PlayHelper.h"

namespace velmora {

PlayObject::PlayObject(const Play& play)
    : kind_(play.kind), positionX_(play.position.x), positionY_(play.position.y), subState_(play.subState) {}

Play PlayObject::play() const { return Play{TilePosition{positionX_, positionY_}, kind_, subState_}; }

std::string PlayObject::description() const { return PlayHelper::display(play()); }

} // namespace velmora
