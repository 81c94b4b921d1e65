// The comics scene's picture on a real offscreen device, read back as pixels: the fill colour
// under everything, the layers in ascending depth under their parts' matrices, and the texts
// with their fades and default place.

#include "tests/scenes/ComicsSupport.h"

#include "engine/base/Locale.h"

#include "tests/support/TestFont.h"
#include "tests/world/DrawSupport.h"

#include <gtest/gtest.h>

namespace {

// 4 design units to a pixel.
constexpr int kWidth = 256, kHeight = 192;
const Rgba kMagenta{255, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

class ComicsDraw : public Comics {
protected:
    void BeforeScene() override {
        device.Open(kWidth, kHeight);
        MakeTestFont(u"tmpCalibriBold25", 40, 40);
    }
    void TearDown() override {
        device.Close();
        Comics::TearDown();
    }
    void Frame() {
        device.Begin();
        comics->Render();
        device.End();
    }
    Rgba At(float x, float y) const { return device.Pixel(static_cast<int>(x / 4), static_cast<int>(y / 4)); }
    static void ExpectNear(const Rgba& got, const Rgba& want, const std::string& what, int tolerance = 3) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], tolerance) << what << ", channel " << c;
    }

    WorldDevice device;
};

} // namespace

TEST_F(ComicsDraw, LayersDrawInAscendingDepthUnderTheirMatricesOverTheFill) {
    ComicBytes b;
    b.U32(100);
    b.Layer("", 1).Quad(0, 100, 100, 600, 500, 5, 0xFFFF0000u);   // red, depth 5
    b.Layer("", 0);                                               // nothing to draw
    b.Layer("", 1).Quad(0, 300, 300, 900, 700, -3, 0xFF00FF00u);  // green, depth -3
    b.Layer("", 1).Quad(0, 0, 0, 50, 50, 0, 0xFF0000FFu, 500, 0); // blue, moved 500 right
    b.Layer("", 2).Quad(0, 0, 600, 80, 700, 0, 0xFF0000FFu).Quad(20, 0, 0, 0, 0, 0, 0); // gone at 20
    ASSERT_NE(Add(b), nullptr);
    Focus();
    Frame();
    ExpectNear(At(950, 60), kMagenta, "the fill");
    ExpectNear(At(400, 400), kRed, "depth 5 over depth -3");
    ExpectNear(At(800, 600), kGreen, "depth -3 alone");
    ExpectNear(At(525, 25), kBlue, "the moved quad");
    ExpectNear(At(25, 25), kMagenta, "not where the quad lies before its matrix");
    ExpectNear(At(40, 650), kBlue, "a part before its step");
    Ticks(20);
    Frame();
    ExpectNear(At(40, 650), kMagenta, "its empty successor draws nothing");
}

TEST_F(ComicsDraw, TextsFadeInAndOutAndSitCentredAlongTheBottom) {
    SetLocaleText(cString(u"T"), cString(u"A"));
    ComicBytes b;
    b.U32(200).Layer("", 0);
    ASSERT_NE(Add(b), nullptr);
    ASSERT_TRUE(
        comics->AddSlideText(comics->GetComics()[0].get(), SlideText{cString(u"T"), 10, 100, -1, -1}));
    Focus();
    // Over the magenta fill, white at alpha a lifts green to 255 a.
    const struct {
        int32_t step;
        float alpha;
    } steps[] = {{0, 0},  {10, 0},          {11, 1 / 15.0f}, {24, 14 / 15.0f}, {25, 1},
                 {85, 1}, {86, 14 / 15.0f}, {99, 1 / 15.0f}, {100, 0}};
    int32_t at = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        Ticks(s.step - at);
        at = s.step;
        ASSERT_EQ(comics->GetCurrentComic()->step, s.step);
        Frame();
        const int g = static_cast<int>(255 * s.alpha);
        ExpectNear(At(512, 34), {255, g, 255, 255}, "the glyph", 4);
    }
    comics->SelectComic(cString(u"intro0"));
    Ticks(50);
    Frame();
    // One glyph 40 wide, centred: 492 to 532; its bottom edge 30 units up.
    ExpectNear(At(498, 34), {255, 255, 255, 255}, "left inside");
    ExpectNear(At(526, 34), {255, 255, 255, 255}, "right inside");
    ExpectNear(At(486, 34), kMagenta, "left of it");
    ExpectNear(At(538, 34), kMagenta, "right of it");
    ExpectNear(At(512, 26), kMagenta, "below its bottom edge");
}
