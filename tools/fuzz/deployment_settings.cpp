// The deployment settings file of the bundle.
#include "FuzzInput.h"
#include "kit/foundation/DeploymentSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kit::DeploymentSettings::fromJson(velmora::fuzz::textOf(data, size));
    return 0;
}
