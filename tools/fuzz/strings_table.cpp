// Localization tables (".strings" in any of their encodings).
#include "FuzzInput.h"
#include "kit/formats/StringsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kit::StringsTable::parse(velmora::fuzz::bytesOf(data, size));
    return 0;
}
