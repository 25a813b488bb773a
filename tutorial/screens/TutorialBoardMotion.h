#pragma once

#include "core/board/TilePosition.h"

#include <functional>

namespace velmora {
class GameboardView;
}

/// The tutorial's motions of the board: the bounce on the square to play, and the collapse and
/// re-forming of the board between steps.
namespace velmora::TutorialBoardMotion {

/// Starts the repeating bounce of that square; a square off the board is ignored (logged).
void glowPosition(GameboardView& board, TilePosition position);
void stopGlowing(GameboardView& board);
/// Collapses the board, calls the completion while it is collapsed, then grows it again from the
/// centre 0.25 s later.
void animateFromMiddle(GameboardView& board, std::function<void()> completion);
/// Starts the collapse: the players' tiles lose their colour towards their own side, then the squares
/// vanish from the corners to the centre. Answers its duration.
double hideAnimated(GameboardView& board);

} // namespace velmora::TutorialBoardMotion
