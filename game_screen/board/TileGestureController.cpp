#include "game_screen/board/TileGestureController.h"

#include "core/board/BoardValues.h"
#include "core/game/GameNotifications.h"
#include "core/game/Player.h"
#include "core/game/Tile.h"
#include "core/rules/PlayCheck.h"
#include "core/services/Localization.h"
#include "game_screen/board/TileView.h"
#include "kit/foundation/NotificationCenter.h"

#include <cmath>

namespace velmora {

namespace {

std::uint8_t oppositeSide(std::uint8_t side) {
    switch (side) {
    case TileSubStateDragUp:
        return TileSubStateDragDown;
    case TileSubStateDragDown:
        return TileSubStateDragUp;
    case TileSubStateDragLeft:
        return TileSubStateDragRight;
    default:
        return TileSubStateDragLeft;
    }
}

/// The rampart a drag side becomes on release; none for anything else.
std::uint8_t rampartForDragSide(std::uint8_t subState) {
    return isRampartDrag(subState)
               ? static_cast<std::uint8_t>(subState - TileSubStateDragUp + TileSubStateRampartUp)
               : std::uint8_t{TileSubStateNone};
}

const char* refusalKeyForSpecialPlayCheck(unsigned check) {
    switch (check) {
    case SpecialPlayCheckOwnKing:
        return "cannot_fortify_your_king";
    case SpecialPlayCheckOpponentKing:
        return "cannot_fortify_your_opponent_king";
    case SpecialPlayCheckOpponentTile:
        return "cannot_fortify_opponent_tile";
    default:
        return "cannot_fortify";
    }
}

} // namespace

void TileGestureController::tileViewPannedWithOffset(TileView& view, kit::Point offset) {
    auto model = view.tile();
    auto board = model ? model->modelDelegate() : nullptr;
    if (!board) return;
    auto player = board->currentPlayer();
    if (!player || !player->allowUserInteraction()) {
        postRefusal("not_your_turn");
    } else {
        const unsigned check = board->canSpecialPlayAtPosition(model->position());
        if (check <= SpecialPlayCheckFortifiedLeft) {
            const std::uint8_t side = subStateIfAllowedAtPosition(
                rampartSideForOffset(offset, view.shouldInvertColors()), model->position());
            if (side != TileSubStateNone) {
                model->panToSubState(side);
            } else {
                // A refused side hides the preview and shows the rampart the tile has, if any.
                model->setSubState(model->lastSolidSubState());
            }
            return;
        }
        postRefusal(refusalKeyForSpecialPlayCheck(check));
    }
    view.moveTileWithOffset(offset);
}

void TileGestureController::tileViewReleasedTap(TileView& view) {
    if (auto model = view.tile()) model->tileTapped();
}

void TileGestureController::tileViewReleasedPan(TileView& view, bool cancelled) {
    if (auto model = view.tile()) releaseTile(*model, cancelled);
}

void TileGestureController::releaseTile(Tile& tile, bool cancelled) {
    const std::uint8_t solid = tile.lastSolidSubState();
    if (!tile.canPan()) {
        // The turn moved on under the finger: a preview left behind would sit in the board record.
        if (isRampartDrag(tile.subState())) tile.setSubState(solid);
        return;
    }
    const std::uint8_t rampart =
        cancelled ? std::uint8_t{TileSubStateNone} : rampartForDragSide(tile.subState());
    // No new side (cancelled, refused, or the side it already faces): back to the rampart it had,
    // never a stripped one, and no play.
    if (rampart == TileSubStateNone || rampart == solid) {
        tile.setSubState(solid);
        return;
    }
    tile.panToSubState(rampart);
}

std::uint8_t TileGestureController::subStateIfAllowedAtPosition(std::uint8_t side, TilePosition position) const {
    auto filter = delegate();
    if (!filter) return side;
    return filter->isSubStateAllowedAtPosition(side, position) ? side : std::uint8_t{TileSubStateNone};
}

std::uint8_t TileGestureController::rampartSideForOffset(kit::Point offset, bool inverted) {
    std::uint8_t side;
    if (std::abs(offset.x) > std::abs(offset.y)) {
        side = offset.x > 0 ? TileSubStateDragRight : TileSubStateDragLeft;
    } else {
        side = offset.y > 0 ? TileSubStateDragDown : TileSubStateDragUp;
    }
    // On a board turned by 180 degrees the rampart still faces the finger on screen.
    return inverted ? oppositeSide(side) : side;
}

void TileGestureController::postRefusal(const char* key) {
    const std::string text = Localization::sharedInstance().localizedString(key);
    if (text.empty()) return;
    kit::NotificationCenter::sharedInstance().post(GameNotifications::gameNotification, nullptr,
                                                  {{GameNotifications::messageKey, text}});
}

} // namespace velmora
