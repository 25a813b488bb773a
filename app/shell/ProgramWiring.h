#pragma once

namespace velmora {

// What the lower layers learn from the higher ones at start-up, in one place: the computer player
// (without it, games against the computer read as damaged), the replay screen behind the game-over
// buttons, and the theme named in replay documents. The program calls it before any game is made or
// read; so does every test of the whole program. Calling it again changes nothing.
class ProgramWiring {
public:
    static void install();
};

} // namespace velmora
