// XML and binary property lists: never a crash, and what is read is written back unchanged.
#include "FuzzInput.h"
#include "kit/formats/PropertyList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto read = kit::PropertyList::read(velmora::fuzz::bytesOf(data, size));
    if (!read || read->isNull()) return 0;
    auto again = kit::PropertyList::read(kit::PropertyList::writeBinary(*read));
    // NaN never equals itself; every other value must come back.
    if (!again || (again->debugDescription() != read->debugDescription())) std::abort();
    return 0;
}
