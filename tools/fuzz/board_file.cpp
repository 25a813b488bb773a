// Board files (the map and the tutorial boards): JSON to a board the rules then play on.
#include "FuzzInput.h"
#include "core/board/GameboardStateContainer.h"
#include "core/board/MapReader.h"
#include "kit/formats/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = kit::Json::parse(velmora::fuzz::textOf(data, size));
    if (!value) return 0;
    (void)velmora::MapReader::gameboardStateFromDictionary(*value);
    return 0;
}
