// Play scripts of the play-script runner.
#include "tools/playscript/PlayScript.h"

#include "FuzzInput.h"

// The same dictionary is reused for nothing else; it only gives the run somewhere to copy the
// replay document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Passing a document makes the run also build and copy out the replay, so that path is
    // exercised too.
    kit::Dictionary document;
    (void)velmora::playscript::runText(
        velmora::fuzz::textOf(data, size), [](const std::string&) {}, &document);
    return 0;
}
