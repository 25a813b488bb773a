#pragma once

#include <functional>

namespace velmora {
class GameboardView;
}

/// The tutorial's motions of the board: the collapse and re-forming of the board between steps.
namespace velmora::TutorialBoardMotion {

/// Collapses the board, calls the completion while it is collapsed, then grows it again from the
/// centre 0.25 s later.
void animateFromMiddle(GameboardView& board, std::function<void()> completion);
/// Starts the collapse: the players' tiles lose their colour towards their own side, then the squares
/// vanish from the corners to the centre. Answers its duration.
double hideAnimated(GameboardView& board);

} // namespace velmora::TutorialBoardMotion
