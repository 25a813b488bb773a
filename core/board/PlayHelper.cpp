/*
 * Builds the log and replay text of a play from its kind, its rampart side letter and its
 * position.
 */
#include "core/board/PlayHelper.h"

#include "core/board/ArrayDisplay.h"
#include "core/board/BoardValues.h"

namespace velmora::PlayHelper {

namespace {

// Only sub-states from the up rampart to the right rampart get a letter. Drag values, none and the
// no-side rampart give an empty string.
std::string sideLetter(std::uint8_t subState) {
    return subState >= TileSubStateRampartUp && subState <= TileSubStateRampartRight
               ? ArrayDisplay::stringFromSubState(subState)
               : std::string();
}

} // namespace

std::string displayKindAndSubStateEquiLength(const Play& play, bool equiLength) {
    switch (play.kind) {
    case PlayKindRegular:
        // A regular play ignores its sub-state.
        return equiLength ? "R " : "R";
    case PlayKindSpecial:
        return "S" + sideLetter(play.subState);
    default:
        // A play of unknown kind shows only its side letter, or nothing at all.
        return sideLetter(play.subState);
    }
}

std::string displayKindAndSubState(const Play& play) {
    return displayKindAndSubStateEquiLength(play, true);
}

// For a regular play at (2, 3), this gives "<Play: R (2, 3)>".
std::string display(const Play& play) {
    return "<Play: " + displayKindAndSubState(play) + "(" + std::to_string(play.position.x) + ", " +
           std::to_string(play.position.y) + ")>";
}

} // namespace velmora::PlayHelper
