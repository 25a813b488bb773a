#pragma once

#include "kit/graphics/Point.h"

namespace velmora::test {

struct Move {
    int x, y;
    /// A rampart is dragged towards its side; a plain play is a tap.
    kit::Point drag;
};

// A whole local game on the start board: a capture, an earned play, three-play turns, a rampart and
// player 1 taking the king with the last play of a turn.
inline const Move localGame[] = {
    {1, 4, {}}, {2, 4, {}}, {3, 0, {}}, {3, 1, {}}, {3, 4, {}},       {3, 3, {}}, {3, 2, {}}, {2, 2, {}},
    {3, 2, {}}, {4, 4, {}}, {2, 1, {}}, {2, 0, {}}, {3, 0, {-40, 0}}, {3, 1, {}}, {4, 1, {}}, {4, 0, {}},
};

} // namespace velmora::test
