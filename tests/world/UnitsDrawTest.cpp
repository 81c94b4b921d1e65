// A walking worker and a half-built house drawn on a real offscreen device and read back as
// pixels: the worker's frame stands 15 units above its anchor, the house shows the middle one
// of its eight "broken" frames, with its work bar. The frame is written to
// "<temp>/units_draw.png" for a look.

#include "world/Build.h"
#include "world/Worker.h"

#include "tests/support/ImageFixtures.h"
#include "tests/world/DrawSupport.h"
#include "tests/world/UnitsSupport.h"

#include "engine/io/Image.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr int kWidth = 512, kHeight = 256;

using Device = WorldDevice;

class UnitsDraw : public UnitsFixture {
protected:
    void SetUp() override {
        UnitsFixture::SetUp();
        device.Open(kWidth, kHeight);
        // Eight frames of 64 x 64, frame i in its own blue.
        std::vector<Rgba> frames;
        for (int i = 0; i < 8; ++i)
            frames.push_back({0, 0, 40 + 25 * i, 255});
        BandedTexture(u"build00", 512, 64, frames);
        CreateTextureInfo(cString(u"build00"))->AddNode(cString(u"house00_br"), 0, 0, 512, 64, 8, 1, 10.0f);
        BandedTexture(u"workers", 32, 48, {{220, 40, 40, 255}});
        for (const char16_t* n : {u"worker020_run0", u"worker020_run90", u"worker010_wait270"})
            CreateTextureInfoEx(cString(n))
                ->SetFrames(cString(u"workers"), {{16, 0, 0, 0, 1, 1, 32, 48}}, 10.0f);
        BandedTexture(u"icon00", 64, 16, {{255, 255, 0, 255}, {60, 60, 60, 255}});
        CreateTextureInfo(cString(u"icon00"))->AddNode(cString(u"progress"), 0, 0, 64, 16, 2, 1, 0.0f);
        garden->TakeSprites();
    }
    void TearDown() override {
        host.owned.clear();
        device.Close();
        UnitsFixture::TearDown();
    }

    void Frame(std::initializer_list<cObject*> objects) {
        device.Begin();
        ASSERT_TRUE(Begin2D(kWidth, kHeight, false));
        cSpriteBatch* batch = garden->GetSpriteBatch();
        batch->SetRunCount(0);
        for (cObject* o : objects)
            o->Draw();
        batch->Flush();
        End2D();
        device.End();
    }

    Device device;
};

} // namespace

TEST_F(UnitsDraw, WalkingWorkerAndHalfBuiltHouse) {
    cBuild* house = host.Add<cBuild>();
    house->SetPos({320, 128});
    house->SetKind(cString(u"house00"));
    house->Update();
    for (int i = 0; i < 68; ++i) // just past half of 4.5 s
        house->Work(1.0f / 30.0f);
    house->Update();
    ASSERT_EQ(house->GetFrame(), 4);

    cWorker* worker = host.Add<cWorker>();
    worker->SetPos({100, 60});
    worker->SetKind(cString(u"in_base"));
    worker->StartTask(UnitsFixture::Route({{100, 60}, {200, 60}, {300, 60}}), house);
    for (int i = 0; i < 6; ++i)
        worker->Update();
    ASSERT_EQ(worker->GetDirAnim().ToUtf8(), std::string("run0"));
    const vec2 at = worker->GetPos();

    Frame({house, worker});
    const std::string path = root + "/units_draw.png";
    Bytes rgba;
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgba p = device.Pixel(x, y);
            rgba.insert(rgba.end(), {static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]),
                                     static_cast<unsigned char>(p[2])});
        }
    ASSERT_TRUE(WriteBytes(path.c_str(), MakePng(kWidth, kHeight, PNG_COLOR_TYPE_RGB, rgba)));
    if (const char* keep = std::getenv("QM_KEEP_FRAMES"))
        std::filesystem::copy_file(path, std::string(keep) + "/units_draw.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // The house: frame 4's blue over 288..352 x 96..160.
    const Rgba house4 = device.Pixel(300, 110);
    EXPECT_EQ(house4[2], 140);
    EXPECT_EQ(house4[0], 0);
    EXPECT_EQ(device.Pixel(287, 110), (Rgba{0x20, 0x20, 0x20, device.Pixel(287, 110)[3]}));
    // Its work bar (32 x 16) centred on the bounds' centre + (16, 24): filled from the left to
    // just past half in yellow, the rest the empty bar's grey.
    EXPECT_EQ(device.Pixel(324, 150), (Rgba{255, 255, 0, device.Pixel(324, 150)[3]}));
    EXPECT_EQ(device.Pixel(348, 150), (Rgba{60, 60, 60, device.Pixel(348, 150)[3]}));
    EXPECT_EQ(device.Pixel(336, 140)[2], 140); // below the bar: the house again
    // The worker: red from 16 left of its anchor, 15 above it to 63 above it.
    const int wx = static_cast<int>(at.x), wy = static_cast<int>(at.y);
    EXPECT_EQ(device.Pixel(wx, wy + 20)[0], 220);
    EXPECT_EQ(device.Pixel(wx - 14, wy + 60)[0], 220);
    EXPECT_EQ(device.Pixel(wx, wy + 10)[0], 0x20); // below the lifted sprite
    EXPECT_EQ(device.Pixel(wx + 18, wy + 20)[0], 0x20);
}
