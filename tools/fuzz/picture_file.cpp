// Picture files players upload as their photos (PNG or JPEG), decoded and squared as the service does.
#include "kit/graphics/PictureFile.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = velmora::fuzz::bytesOf(data, size);
    // Small limits keep each run quick; the checks are the same at any size.
    const kit::PictureLimits limits{1024, 1 << 20};
    auto image = kit::PictureFile::decode({bytes.begin(), bytes.end()}, limits);
    if (image) (void)kit::PictureFile::centredSquare(**image, 16);
    return 0;
}
