// The cards are driven by real games: the game helpers of the core tests are built into this test
// program too.
#include "core/tests/GameTestSupport.cpp"
