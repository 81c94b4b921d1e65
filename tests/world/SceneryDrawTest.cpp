// Road tiles and a swaying snowman drawn on a real offscreen device and read back as pixels:
// each tile shows its own frame, a turned tile turns its picture about the cell centre, and the
// snowman at the end of its swing leans left with its bottom edge in place. The frame is
// written to "<temp>/scenery_draw.png" for a look (QM_KEEP_FRAMES copies it out).

#include "tests/world/DrawSupport.h"
#include "tests/world/WorldSupport.h"

#include "world/Decor.h"
#include "world/Road.h"

#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kWidth = 512, kHeight = 256;
const Rgba kBackground{0x20, 0x20, 0x20, 0};

class SceneryDraw : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        device.Open(kWidth, kHeight);
        // Tiles of 64 x 64: tile 0 red; tile 1 blue on its left half, yellow on its right.
        BandedTexture(u"road00", 256, 64,
                      {{220, 0, 0, 255}, {220, 0, 0, 255}, {0, 0, 220, 255}, {230, 230, 0, 255}});
        CreateTextureInfo(cString(u"road00"))->AddNode(cString(u"base"), 0, 0, 256, 64, 2, 1, 0.0f);
        BandedTexture(u"winter", 64, 64, {{240, 240, 240, 255}});
        CreateTextureInfo(cString(u"winter"))->AddNode(cString(u"snowman"), 0, 0, 64, 64, 1, 1, 0.0f);
    }
    void TearDown() override {
        host.owned.clear();
        device.Close();
        WorldFixture::TearDown();
    }
    bool IsBackground(int x, int y) const {
        const Rgba p = device.Pixel(x, y);
        return p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2];
    }
    WorldDevice device;
};

TEST_F(SceneryDraw, RoadTilesAndSwayingSnowman) {
    cRoad* road = host.Add<cRoad>();
    road->AddCell(0, {64, 64}, 0.0f);
    road->AddCell(1, {128, 64}, 0.0f);
    road->AddCell(1, {192, 64}, 1.5707964f); // a quarter turn: the blue half goes down

    cDecor* snowman = host.Add<cDecor>();
    snowman->SetKind(u";winter;snowman");
    snowman->SetPos({380, 120});
    snowman->Update();
    for (int i = 0; i < 200 && snowman->GetPhaseSpeed() > 0; ++i)
        snowman->Update();
    ASSERT_EQ(snowman->GetPhase(), 1.0f); // the end of the swing: pi / 15 to the left

    device.Begin();
    ASSERT_TRUE(Begin2D(kWidth, kHeight, false));
    cSpriteBatch* batch = garden->GetSpriteBatch();
    batch->SetRunCount(0);
    road->Draw();
    snowman->Draw();
    batch->Flush();
    End2D();
    device.End();

    const std::string path = root + "/scenery_draw.png";
    Bytes rgb;
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgba p = device.Pixel(x, y);
            rgb.insert(rgb.end(), {static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]),
                                   static_cast<unsigned char>(p[2])});
        }
    ASSERT_TRUE(WriteFileBytes(path, MakePng(kWidth, kHeight, PNG_COLOR_TYPE_RGB, rgb)));
    if (const char* keep = std::getenv("QM_KEEP_FRAMES"))
        std::filesystem::copy_file(path, std::string(keep) + "/scenery_draw.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // Tile 0 red over 32..96; tile 1 blue then yellow left to right over 96..160.
    EXPECT_EQ(device.Pixel(64, 64)[0], 220);
    EXPECT_EQ(device.Pixel(100, 64)[2], 220);
    EXPECT_EQ(device.Pixel(156, 64)[1], 230);
    EXPECT_TRUE(IsBackground(64, 100));
    // The turned tile: blue at the bottom, yellow at the top.
    EXPECT_EQ(device.Pixel(192, 36)[2], 220);
    EXPECT_EQ(device.Pixel(192, 92)[1], 230);
    EXPECT_EQ(device.Pixel(192, 92)[2], 0);

    // The snowman (64 x 64 around (380, 120), so its bottom at y = 88): the bottom edge stays,
    // the top leans left, breathing in (height scale 1 - 1/30).
    EXPECT_FALSE(IsBackground(350, 90));
    EXPECT_FALSE(IsBackground(410, 90));
    EXPECT_TRUE(IsBackground(350, 86));
    EXPECT_FALSE(IsBackground(400, 153)); // above the upright top, inside the leaning one
    EXPECT_TRUE(IsBackground(350, 148));  // inside the upright top, outside the leaning one
    EXPECT_TRUE(IsBackground(411, 140));  // the right edge leans in
}

} // namespace
