#pragma once

#include "core/board/TilePosition.h"

#include <memory>
#include <vector>

namespace velmora {

class GameboardView;
class TileBounce;

/// The bounce that points the player at the square to play. Each square keeps its bounce for the
/// screen's life, so that pointing again at a square still bouncing carries the same bounce on.
class TutorialBoardGlow {
public:
    /// Starts the repeating bounce of that square; a square off the board is ignored (logged).
    void glowPosition(GameboardView& board, TilePosition position);
    /// Every square stops bouncing once its running bounce ends.
    void stopGlowing();

private:
    std::vector<std::shared_ptr<TileBounce>> bounces_;
};

} // namespace velmora
