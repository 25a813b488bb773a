#pragma once

#include <cstdint>

// The answers of the regular and special play tests.
namespace velmora {

enum RegularPlayCheck : unsigned {
    RegularPlayCheckAllowed = 0,
    RegularPlayCheckOwnTile = 1,
    RegularPlayCheckOwnKing = 2,
    RegularPlayCheckOpponentKing = 3,
    RegularPlayCheckBlockedByRampart = 4,
    RegularPlayCheckNotAdjacent = 5,
    RegularPlayCheckNoPlaysLeft = 6,
};

enum SpecialPlayCheck : unsigned {
    SpecialPlayCheckAllowed = 0,
    SpecialPlayCheckFortifiedUp = 1,
    SpecialPlayCheckFortifiedRight = 2,
    SpecialPlayCheckFortifiedDown = 3,
    SpecialPlayCheckFortifiedLeft = 4,
    SpecialPlayCheckUnfortifiable = 5,
    SpecialPlayCheckOwnKing = 6,
    SpecialPlayCheckOpponentKing = 7,
    SpecialPlayCheckOpponentTile = 8,
    SpecialPlayCheckEmpty = 9,
    SpecialPlayCheckNoPlaysLeft = 10,
};

// Codes 0 to 4 all mean an own tile: a rampart may be built or turned.
constexpr bool isOwnTileAnswer(unsigned specialPlayCheck) {
    return specialPlayCheck <= SpecialPlayCheckFortifiedLeft;
}

} // namespace velmora
