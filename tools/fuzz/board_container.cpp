// The board container inside a saved game or a strategy.
#include "FuzzInput.h"
#include "core/board/GameboardStateContainer.h"
#include "core/game/GameArchiveClasses.h"
#include "kit/formats/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto classes = velmora::gameCoreArchiveClasses();
    (void)kit::unarchive<velmora::GameboardStateContainer>(velmora::fuzz::bytesOf(data, size), classes);
    return 0;
}
