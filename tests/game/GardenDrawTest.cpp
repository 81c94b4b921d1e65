// The game object's widescreen bars on a real offscreen device, read back as pixels: the
// texture on the left bar, mirrored on the right, the 4:3 column untouched.

#include "game/Garden.h"

#include "engine/base/Path.h"
#include "engine/io/Image.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"

#include "tests/support/DeviceFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int kWidth = 160, kHeight = 60; // 4:3 column 80 wide, bars 40 each
constexpr uint32_t kBackground = 0xFF202020;

class GardenDraw : public DeviceFixture {
protected:
    void SetUp() override {
        // The game object writes its settings when it goes: into a folder of the test's own.
        m_app = MakeTempFolder("qm_garden_draw");
        ASSERT_FALSE(m_app.empty());
        m_savedApp = GetPathMacro(ePathMacro::App);
        SetPathMacro(ePathMacro::App, WinForm(m_app));
        OpenDevice(kWidth, kHeight);
        // Left half red, right half blue (B, G, R, A in memory), wide enough that filtering
        // leaves the outer parts of each half pure.
        cImage image(1, kImageRgba32, 16, 1);
        for (int i = 0; i < 16; ++i) {
            const uint8_t texel[4] = {static_cast<uint8_t>(i < 8 ? 0 : 255), 0,
                                      static_cast<uint8_t>(i < 8 ? 255 : 0), 255};
            std::memcpy(image.GetLevel(0) + 4 * i, texel, sizeof texel);
        }
        CreateNamedTexture(u"widescreen", image);
    }
    void TearDown() override {
        DeviceFixture::TearDown();
        SetPathMacro(ePathMacro::App, m_savedApp);
        RemoveTempFolder(m_app);
    }
    std::string m_app;
    cString m_savedApp;
};

TEST_F(GardenDraw, BarsMirrorTheTextureOnTheRight) {
    cGarden garden;
    garden.TakeWidescreenTexture();
    cSpriteBatch batch;
    BeginFrame(kBackground);
    garden.DrawWidescreenBars(batch, kWidth, kHeight);
    Present();
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, grey{0x20, 0x20, 0x20, 255};
    EXPECT_EQ(At(2, 30), red);
    EXPECT_EQ(At(37, 30), blue);
    EXPECT_EQ(At(122, 30), blue) << "mirrored: the texture's right edge faces the column";
    EXPECT_EQ(At(157, 30), red);
    EXPECT_EQ(At(80, 30), grey);
    EXPECT_EQ(At(42, 30), grey);
}

TEST_F(GardenDraw, NarrowScreenShowsNoBars) {
    cGarden garden;
    garden.TakeWidescreenTexture();
    cSpriteBatch batch;
    BeginFrame(kBackground);
    const int drawsBefore = GetRender()->GetFrameStats().drawCalls;
    garden.DrawWidescreenBars(batch, 80, kHeight); // exactly 4:3
    garden.DrawWidescreenBars(batch, 60, kHeight); // narrower
    garden.DrawWidescreenBars(batch, kWidth, 0);   // a window without height
    EXPECT_EQ(GetRender()->GetFrameStats().drawCalls, drawsBefore) << "no bars, nothing drawn";
    Present();
    for (int x : {0, 40, 79, 120, 159})
        EXPECT_EQ(At(x, 30), (Rgba{0x20, 0x20, 0x20, 255})) << x;
}

} // namespace
