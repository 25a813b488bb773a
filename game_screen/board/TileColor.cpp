/*
 * Maps a tile state to a colour from the shared style sheet. Inverting swaps which player's colour
 * a state gets, and kings share their player's colour. A state outside the known ones gives no
 * colour.
 */
#include "game_screen/board/TileColor.h"

#include "core/board/BoardValues.h"
#include "core/services/Services.h"
#include "ui/style/StyleSheet.h"

namespace velmora::TileColor {

namespace {

enum class Owner { None, Player1, Player2, Unknown };

Owner ownerOfState(std::uint8_t state, bool invert) {
    switch (state) {
    case TileStateEmpty:
        return Owner::None;
    case TileStateKingPlayer1:
    case TileStatePlayer1:
        return invert ? Owner::Player2 : Owner::Player1;
    case TileStateKingPlayer2:
    case TileStatePlayer2:
        return invert ? Owner::Player1 : Owner::Player2;
    default:
        return Owner::Unknown;
    }
}

} // namespace

// The type argument is ignored; for example, TileStatePlayer1 with invert set gives player2Color.
std::optional<kit::Color> tileColorForStateTypeInvert(std::uint8_t state, std::uint8_t, bool invert) {
    auto style = StyleSheet::sharedInstance();
    switch (ownerOfState(state, invert)) {
    case Owner::None:
        return style->standardTileColor();
    case Owner::Player1:
        return style->player1Color();
    case Owner::Player2:
        return style->player2Color();
    case Owner::Unknown:
        break;
    }
    return std::nullopt;
}

// Same owner mapping over the unfortifiable palette; an empty square gets unfortifiableTileColor.
std::optional<kit::Color> unfortifiableIconColorForStateInvert(std::uint8_t state, bool invert) {
    auto style = StyleSheet::sharedInstance();
    switch (ownerOfState(state, invert)) {
    case Owner::None:
        return style->unfortifiableTileColor();
    case Owner::Player1:
        return style->player1UnfortifiableTileColor();
    case Owner::Player2:
        return style->player2UnfortifiableTileColor();
    case Owner::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace velmora::TileColor
