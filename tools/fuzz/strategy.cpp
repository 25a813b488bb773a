// Opening strategies: their board files, and their archives inside saved games.
#include "FuzzInput.h"
#include "ai/strategy/AIOpeningStrategy.h"
#include "core/board/MapReader.h"
#include "kit/formats/Json.h"
#include "kit/formats/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The class set is built once per process and reused for every input.
    static const auto classes = velmora::AIOpeningStrategy::archiveClasses();
    (void)kit::unarchive<velmora::AIOpeningStrategy>(velmora::fuzz::bytesOf(data, size), classes);
    // The same bytes are also read as JSON, so one input exercises both the archive reader and the
    // board-file reader.
    auto value = kit::Json::parse(velmora::fuzz::textOf(data, size));
    if (value) (void)velmora::MapReader::gameboardStateFromDictionary(*value);
    return 0;
}
