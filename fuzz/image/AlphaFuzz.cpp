// The alpha-mask road of texture loading: a ".alpha" file through cDataManager::LoadImage, then
// merged into colour images of the mask's size in each colour format the merge accepts.

#include "engine/io/DataManager.h"
#include "engine/io/Image.h"
#include "fuzz/image/FuzzImage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallFuzzDevice();
    const cPath path = fuzz::WriteInput("in.alpha", data, size);
    cImage mask;
    if (cDataManager::LoadImage(&mask, path) != 0) {
        return 0;
    }
    for (int32_t format : {kImageRgb24, kImageRgb32, kImageRgba32}) {
        cImage colour(1, format, mask.GetWidth(), mask.GetHeight());
        cImage::MergeAlpha(mask, colour);
        const bool merged = colour.GetFormatId() == kImageRgba32;
        const bool mergeable = mask.GetFormat().channels > 0 && !mask.GetFormat().compressed;
        if (merged && colour.GetLevelBytes(0) < colour.GetLevelSize(0)) {
            std::abort();
        }
        if (format != kImageRgba32 && merged != mergeable) {
            std::abort();
        }
    }
    return 0;
}
