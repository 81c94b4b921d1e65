#pragma once
// The drawing tests' real offscreen device beside the world fixture, and textures of solid
// colour bands to tell frames and halves apart in the pixels read back.

#include "tests/support/DeviceFixture.h"

#include "engine/io/Image.h"
#include "engine/render/Texture.h"

#include <vector>

struct WorldDevice : DeviceFixture {
    void TestBody() override {}
    void Open(int width, int height) { OpenDevice(width, height); }
    void Close() { CloseDevice(); }
    void Begin() { BeginFrame(0xFF202020); }
    void End() { Present(); }
    Rgba Pixel(int x, int y) const { return At(x, y); }
};

// A texture of w x h texels whose columns are cut into `bands` solid bands of the colours
// given (R, G, B), opaque.
inline void BandedTexture(const char16_t* name, int w, int h, const std::vector<Rgba>& bands) {
    cImage image(1, kImageRgba32, w, h);
    unsigned char* p = image.GetLevel(0);
    const int bandWidth = w / static_cast<int>(bands.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba& c = bands[static_cast<size_t>(x / bandWidth)];
            unsigned char* px =
                p + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            px[0] = static_cast<unsigned char>(c[2]); // B, G, R, A in memory
            px[1] = static_cast<unsigned char>(c[1]);
            px[2] = static_cast<unsigned char>(c[0]);
            px[3] = 255;
        }
    CreateNamedTexture(cString(name), image);
}
