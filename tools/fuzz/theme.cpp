// Themes: a property list of colour texts.
#include "FuzzInput.h"
#include "kit/formats/PropertyList.h"
#include "ui/style/Hexa.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto theme = kit::PropertyList::read(velmora::fuzz::bytesOf(data, size));
    if (!theme) return 0;
    // Every entry's value goes through both the colour parser and the decimal parser; the key is
    // not used.
    for (const auto& [key, value] : theme->asDictionary()) {
        (void)velmora::Hexa::colorWithHexaString(value.asString());
        (void)velmora::Hexa::decimalWithHexaString(value.asString());
    }
    return 0;
}
