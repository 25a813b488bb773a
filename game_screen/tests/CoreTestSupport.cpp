// The game core's test helpers (picture boards, notification log), built into this test binary too.
#include "core/tests/GameTestSupport.cpp"
