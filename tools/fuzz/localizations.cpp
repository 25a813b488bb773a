// The languages list: a property list of language entries.
#include "FuzzInput.h"
#include "core/services/LanguageSetting.h"
#include "kit/formats/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto list = kit::PropertyList::read(velmora::fuzz::bytesOf(data, size));
    if (!list) return 0;
    for (const auto& entry : list->asArray())
        velmora::LanguageSetting setting(entry.asDictionary());
    return 0;
}
