#pragma once

// What one applied play did, for callers that need the new board and the counts but not the
// animated change list.
namespace velmora {

struct PlayOutcome {
    unsigned groupCount = 0;    // opponent groups captured by a steal
    unsigned capturedCount = 0; // tiles in those groups
    bool capturesKing = false;  // a regular play on the opponent's king
    bool closesWall = false;    // a special play that places the last rampart of a wall
};

} // namespace velmora
