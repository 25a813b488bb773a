// Replay documents, as stored in a saved game or received: turned to the other player's side.
#include "FuzzInput.h"
#include "core/replay/GameExport.h"
#include "kit/formats/Json.h"
#include "kit/formats/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto document = kit::PropertyList::read(velmora::fuzz::bytesOf(data, size));
    if (!document) document = kit::Json::parse(velmora::fuzz::textOf(data, size));
    if (!document || !document->isDictionary()) return 0;
    (void)velmora::GameExport::invertExport(document->asDictionary());
    return 0;
}
