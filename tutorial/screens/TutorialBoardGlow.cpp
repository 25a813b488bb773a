/*
 * Keeps one TileBounce per square pointed at: glowPosition finds or creates the bounce for the
 * square's tile view and starts it, and stopGlowing stops every stored one.
 */
#include "tutorial/screens/TutorialBoardGlow.h"

#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileBounce.h"
#include "kit/foundation/Log.h"

#include <algorithm>
#include <string>

namespace velmora {

void TutorialBoardGlow::glowPosition(GameboardView& board, TilePosition position) {
    auto tileView = board.tileViewAtPosition(position);
    if (!tileView) {
        kit::logWarning("Tutorial: no square (" + std::to_string(position.x) + ", " +
                        std::to_string(position.y) + ") to bounce");
        return;
    }
    // Matched by the weakly held tile view; a bounce whose view is gone never matches, so a new
    // one is appended.
    auto found = std::find_if(bounces_.begin(), bounces_.end(), [&](const std::shared_ptr<TileBounce>& bounce) {
        return bounce->tileView().lock() == tileView;
    });
    if (found == bounces_.end())
        found = bounces_.insert(bounces_.end(), std::make_shared<TileBounce>(tileView));
    (*found)->startBouncing();
}

void TutorialBoardGlow::stopGlowing() {
    for (const auto& bounce : bounces_)
        bounce->stopBouncing();
}

} // namespace velmora
