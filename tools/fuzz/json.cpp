// JSON as the game reads it (boards, strategies, scripts, replies of the services).
#include "kit/formats/Json.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = kit::Json::parse(velmora::fuzz::textOf(data, size));
    if (value) (void)kit::Json::write(*value);
    return 0;
}
