// Sprite atlases: grid cutting, texel rectangles, the default area, the registries' replacement
// rules, the sprite lookups with their warnings, and frames that outlive a replaced atlas.

#include "app/TextureInfo.h"

#include "tests/support/DeviceFixture.h"
#include "tests/support/LoggedFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Builds textures and atlases by name and checks the frame lists that come out, first on the atlas
// itself and then through the sprite lookups. An area is added in fractions of the texture or in
// texels, which need the texture's size and so a registered texture of the atlas's name. A lookup
// copies the area's data into a record that shares the frame list, so a held record depends on
// lists being replaced and not changed in place. Textures, atlases and extended entries live in
// registries that outlast a test and are cleared after it.
TextureHandle MakeTexture(const char16_t* name, int w, int h) {
    return CreateNamedTexture(name, cImage(1, kImageRgba32, w, h));
}

class Atlases : public LoggedFolderTest {
protected:
    Atlases() : LoggedFolderTest("qm_atlas") {}
    void TearDown() override {
        // Tests reuse names such as ui and hud, so an atlas or texture left behind would answer
        // lookups in a later test.
        GetTextureInfoRegistry().clear();
        GetTextureInfoExRegistry().clear();
        GetTextureRegistry().clear();
        LoggedFolderTest::TearDown();
    }
    // Counts lines that contain the text, not occurrences, so a shorter text such as "SpriteEx
    // with area" sums up several different messages.
    int Logged(const std::string& text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
};

struct GridCase {
    FrameRect rect;
    int columns, rows;
    int frames;
    int index;
    FrameRect expected;
};

TEST_F(Atlases, GridFramesRunRowByRowFromTheTop) {
    const GridCase cases[] = {
        {{0, 0, 1, 0.5f}, 4, 2, 8, 0, {0, 0.25f, 0.25f, 0.25f}},
        {{0, 0, 1, 0.5f}, 4, 2, 8, 4, {0, 0, 0.25f, 0.25f}},
        {{0, 0, 1, 0.5f}, 4, 2, 8, 7, {0.75f, 0, 0.25f, 0.25f}},
        {{0, 0, 1, 0.5f}, 4, 2, 8, 1, {0.25f, 0.25f, 0.25f, 0.25f}},
        // Columns and rows below 1 count as 1: one frame over the whole rectangle.
        {{0.5f, 0.25f, 0.5f, 0.5f}, 0, -3, 1, 0, {0.5f, 0.25f, 0.5f, 0.5f}},
        {{0, 0.5f, 1, 0.5f}, 1, 2, 2, 0, {0, 0.75f, 1, 0.25f}},
    };
    // The grid's y grows upwards while its frames are counted from the top row. Frame 7 of the 4x2
    // grid in {0, 0, 1, 0.5} has cells of 0.25 x 0.25 and lies in column 3, row 1: x is 3 * 0.25 =
    // 0.75 and y is 0.5 - 2 * 0.25 = 0. Frame 0 starts at y 0.25 for the same reason.
    for (const GridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " frame " << c.index);
        cTextureInfo atlas(u"a");
        EXPECT_EQ(atlas.AddGridNode(u"run", c.rect, c.columns, c.rows, 12.0f), 0);
        const TextureArea& area = atlas.GetNode(0);
        ASSERT_EQ(area.FrameCount(), c.frames);
        EXPECT_EQ((*area.frames)[static_cast<size_t>(c.index)], c.expected);
        EXPECT_EQ(area.fps, 12.0f);
    }
}

TEST_F(Atlases, NamesIndicesAndTheDefaultArea) {
    cTextureInfo atlas(u"a");
    EXPECT_EQ(atlas.AddGridNode(u"same", {0, 0, 1, 1}, 1, 1, 5.0f), 0);
    EXPECT_EQ(atlas.AddGridNode(u"same", {0, 0, 1, 1}, 2, 1, 6.0f), 1);
    EXPECT_EQ(atlas.FindNode(u"same"), 0); // the second is reachable only by index
    EXPECT_EQ(atlas.GetNode(1).fps, 6.0f);
    // The count is one past the last index, so passing it on to GetNode gives the default area
    // below and needs no check of its own.
    EXPECT_EQ(atlas.FindNode(u"Same"), 2); // exact match: not found answers the count
    for (int index : {2, -1, 1000}) {
        SCOPED_TRACE(index);
        const TextureArea& fallback = atlas.GetNode(index);
        EXPECT_TRUE(fallback.name == u"unnamed");
        EXPECT_EQ(fallback.fps, 30.0f);
        ASSERT_EQ(fallback.FrameCount(), 1);
        EXPECT_EQ((*fallback.frames)[0], (FrameRect{0, 0, 1, 1}));
    }
}

TEST_F(Atlases, TexelRectanglesAndTheMissingTextureFallback) {
    MakeTexture(u"sheet", 256, 128);
    TextureInfoHandle atlas = CreateTextureInfo(u"sheet");
    EXPECT_EQ(atlas->AddNode(u"icon", 64, 0, 64, 32, 1, 1, 10.0f), 0);
    // Texels are divided by the texture's size: 64/256 = 0.25 for x and width, 32/128 = 0.25 for
    // the height. Unlike the order of the rows in a grid, y is taken as given.
    EXPECT_EQ((*atlas->GetNode(0).frames)[0], (FrameRect{0.25f, 0, 0.25f, 0.25f}));
    EXPECT_EQ(atlas->AddNode(u"strip", 0, 64, 256, 64, 4, 1, 10.0f), 1);
    // Four columns over 256 texels are 64 each, so frame 3 starts at 192/256 = 0.75.
    EXPECT_EQ((*atlas->GetNode(1).frames)[3], (FrameRect{0.75f, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(Logged("Can't find texture"), 0);

    // No texture under the atlas's name: grid and speed are ignored.
    TextureInfoHandle orphan = CreateTextureInfo(u"nosuch");
    // Without a texture there is no size to divide by, so the area becomes one frame over the
    // whole texture at 30 fps; the index is still handed out.
    EXPECT_EQ(orphan->AddNode(u"icon", 64, 0, 64, 32, 4, 2, 10.0f), 0);
    const TextureArea& area = orphan->GetNode(0);
    ASSERT_EQ(area.FrameCount(), 1);
    EXPECT_EQ((*area.frames)[0], (FrameRect{0, 0, 1, 1}));
    EXPECT_EQ(area.fps, 30.0f);
    EXPECT_EQ(Logged("[AddNode] Can't find texture with this name: nosuch"), 1);
}

TEST_F(Atlases, FrameCountCutsAndExtendsWithoutTouchingHeldLists) {
    MakeTexture(u"t", 64, 64);
    TextureInfoHandle atlas = CreateTextureInfo(u"t");
    atlas->AddGridNode(u"run", {0, 0, 1, 1}, 4, 1, 30.0f);
    const SpriteInfo before = GetSpriteInfo(u"t", u"run");
    // The record taken above shares the area's list, so the atlas has to give the area a new list
    // here. Resizing the shared one would change the frame count under the record's feet.
    atlas->SetFrameCount(0, 2);
    EXPECT_EQ(atlas->GetNode(0).FrameCount(), 2);
    atlas->SetFrameCount(0, 5);
    ASSERT_EQ(atlas->GetNode(0).FrameCount(), 5);
    EXPECT_EQ((*atlas->GetNode(0).frames)[1], (FrameRect{0.25f, 0, 0.25f, 1}));
    // Frames added beyond the old count are empty rectangles; they are not repeated from the last
    // one.
    EXPECT_EQ((*atlas->GetNode(0).frames)[4], FrameRect{});
    atlas->SetFrameCount(0, -1);
    EXPECT_EQ(atlas->GetNode(0).FrameCount(), 0);
    atlas->SetFrameCount(7, 3); // no such area: nothing
    // The record taken before still reads its four frames.
    ASSERT_EQ(before.frameCount, 4);
    EXPECT_EQ(*before.Frame(3), (FrameRect{0.75f, 0, 0.25f, 1}));
    EXPECT_EQ(before.Frame(4), nullptr);
    EXPECT_EQ(before.Frame(-1), nullptr);

    // An area cut to no frames is found but has no frame size.
    const SpriteInfo none = GetSpriteInfo(u"t", u"run");
    EXPECT_TRUE(none.texture);
    EXPECT_EQ(none.frameCount, 0);
    EXPECT_EQ(none.frameWidth, 0);
    EXPECT_EQ(none.Frame(0), nullptr);
}

TEST_F(Atlases, SpriteLookupFillsTheRecordOrWarns) {
    TextureHandle tex = MakeTexture(u"ui", 256, 128);
    TextureInfoHandle atlas = CreateTextureInfo(u"ui");
    atlas->AddGridNode(u"button", {0, 0, 1, 0.5f}, 4, 2, 8.0f);

    const SpriteInfo s = GetSpriteInfo(u"ui", u"button");
    EXPECT_EQ(s.texture, tex);
    EXPECT_EQ(s.frameCount, 8);
    EXPECT_EQ(s.frames, atlas->GetNode(0).frames); // the area's own list, not a copy
    // The size in texels comes from the frame's share of the texture: 0.25 * 256 = 64 wide and
    // 0.25 * 128 = 32 high.
    EXPECT_EQ(s.frameWidth, 64.0f);
    EXPECT_EQ(s.frameHeight, 32.0f);
    EXPECT_EQ(s.fps, 8.0f);
    EXPECT_EQ(s.spareTime, 0.0f);
    EXPECT_EQ(s.spareIndex, 0);
    EXPECT_FALSE(s.boxes);
    EXPECT_EQ(Logged("not found"), 0);

    struct Miss {
        const char16_t *texture, *area;
        const char* line;
    };
    const Miss misses[] = {
        {u"ui", u"nothing", "Sprite in texture ui with area nothing not found"},
        {u"", u"button", "Sprite in texture  with area button not found"},
        {u"gone", u"button", "Sprite in texture gone with area button not found"},
    };
    MakeTexture(u"bare", 4, 4); // a texture without an atlas
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.line);
        const SpriteInfo miss = GetSpriteInfo(m.texture, m.area);
        // IsEmpty tells that the texture is missing, not the frames: the cut area above has a
        // texture and no frames, and the ghost entry further down has a frame and no texture.
        EXPECT_TRUE(miss.IsEmpty());
        EXPECT_EQ(miss.frameCount, 0);
        EXPECT_FALSE(miss.frames);
        EXPECT_EQ(Logged(m.line), 1);
    }
    EXPECT_TRUE(GetSpriteInfo(u"bare", u"x").IsEmpty());
    lines.clear();
    EXPECT_TRUE(GetSpriteInfo(u"", u"").IsEmpty()); // quiet
    EXPECT_TRUE(lines.empty());

    EXPECT_EQ(GetSpriteCount(u"ui"), 1);
    EXPECT_EQ(GetSpriteCount(u"nothing"), 0);
    EXPECT_TRUE(GetSpriteName(u"ui", 0) == u"button");
    // An index out of range falls through to the default area's name, whereas an unknown atlas
    // gives an empty name.
    EXPECT_TRUE(GetSpriteName(u"ui", 5) == u"unnamed");
    EXPECT_TRUE(GetSpriteName(u"nothing", 0).IsEmpty());
}

TEST_F(Atlases, HeldSpritesOutliveAReplacedAtlas) {
    MakeTexture(u"hud", 64, 64);
    TextureInfoHandle first = CreateTextureInfo(u"hud");
    const void* raw = first.get();
    first->AddGridNode(u"icon", {0, 0, 1, 1}, 2, 2, 30.0f);
    const SpriteInfo held = GetSpriteInfo(u"hud", u"icon");
    EXPECT_TRUE(cTextureInfo::IsLive(raw));
    // The test's own handle has to go first, or it would keep the old atlas alive after the
    // registry has replaced it. The raw pointer is from then on just a value to look up and must
    // not be dereferenced.
    first.reset();

    // A texture script run again (locale change) makes the atlas anew.
    TextureInfoHandle second = CreateTextureInfo(u"hud");
    second->AddGridNode(u"icon", {0, 0, 1, 1}, 1, 1, 30.0f);
    EXPECT_FALSE(cTextureInfo::IsLive(raw));
    EXPECT_TRUE(cTextureInfo::IsLive(second.get()));
    EXPECT_FALSE(cTextureInfo::IsLive(nullptr));
    ASSERT_EQ(held.frameCount, 4);
    // Frame 3 of the old 2x2 grid is the bottom right cell; the new atlas has a single frame.
    EXPECT_EQ(*held.Frame(3), (FrameRect{0.5f, 0, 0.5f, 0.5f}));
    EXPECT_EQ(GetSpriteInfo(u"hud", u"icon").frameCount, 1);
    EXPECT_EQ(GetTextureInfoRegistry().size(), 1u);
}

TEST_F(Atlases, ExtendedEntriesCarryOffsetsAndSizes) {
    TextureHandle tex = MakeTexture(u"walk", 128, 128);
    TextureInfoExHandle entry = CreateTextureInfoEx(u"walk_0");
    const void* raw = entry.get();
    EXPECT_EQ(entry->GetFrameCount(), 0);
    // The eight numbers of a frame are its offset, its rectangle in the texture and its size. The
    // second one covers 32 x 64 texels of the texture but states 30 x 60, so the stated size is
    // kept apart from the rectangle. The answer is the number of frames set.
    EXPECT_EQ(
        entry->SetFrames(
            u"walk", {{1, 2, 0, 0.5f, 0.25f, 0.5f, 32, 64}, {3, 4, 0.25f, 0.5f, 0.25f, 0.5f, 30, 60}}, 12.0f),
        2);
    const SpriteInfo s = GetSpriteInfoEx(u"walk_0");
    EXPECT_EQ(s.texture, tex);
    ASSERT_EQ(s.frameCount, 2);
    EXPECT_EQ(*s.Frame(1), (FrameRect{0.25f, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(*s.Offset(1), (FrameOffset{3, 4}));
    EXPECT_EQ(*s.Size(0), (FrameSize{32, 64}));
    EXPECT_EQ(s.frameWidth, 32.0f); // the first frame's own size
    EXPECT_EQ(s.frameHeight, 64.0f);
    EXPECT_EQ(s.fps, 12.0f);
    EXPECT_EQ(Logged("not found"), 0);

    // Replaced entry: the held record keeps its lists; the raw script handle is dead.
    entry.reset();
    CreateTextureInfoEx(u"walk_0");
    EXPECT_FALSE(cTextureInfoEx::IsLive(raw));
    EXPECT_EQ(s.Offset(0)->dx, 1.0f);

    // An entry whose texture is unknown still gives its frames, with the warning.
    CreateTextureInfoEx(u"ghost")->SetFrames(u"nosuch", {{0, 0, 0, 0, 1, 1, 8, 8}}, 5.0f);
    const SpriteInfo ghost = GetSpriteInfoEx(u"ghost");
    EXPECT_TRUE(ghost.IsEmpty());
    EXPECT_EQ(ghost.frameCount, 1);
    EXPECT_EQ(ghost.frameWidth, 8.0f);
    EXPECT_EQ(Logged("SpriteEx with area ghost not found"), 1);
    EXPECT_EQ(GetSpriteInfoEx(u"absent").frameCount, 0);
    EXPECT_EQ(Logged("SpriteEx with area absent not found"), 1);
    lines.clear();
    EXPECT_TRUE(GetSpriteInfoEx(u"").IsEmpty());
    EXPECT_TRUE(lines.empty());
}

// A scene asks for its sprites again on every change of animation: with the atlas's texture
// missing, each area is reported once in the run, not once per ask.
TEST_F(Atlases, MissingAreasAreReportedOncePerArea) {
    // These are 900 lookups with six different keys. Plain sprites are remembered by texture and
    // area together, so button is reported for gone and again for other. Another test here also
    // expects one line for gone with button, so the memory of reported areas must not carry over
    // between tests.
    for (int i = 0; i < 150; ++i) {
        for (const char16_t* area : {u"worker_walk_0", u"worker_walk_45", u"worker_work"})
            EXPECT_TRUE(GetSpriteInfoEx(area).IsEmpty());
        EXPECT_TRUE(GetSpriteInfo(u"gone", u"button").IsEmpty());
        EXPECT_TRUE(GetSpriteInfo(u"gone", u"panel").IsEmpty());
        EXPECT_TRUE(GetSpriteInfo(u"other", u"button").IsEmpty());
    }
    EXPECT_EQ(Logged("SpriteEx with area worker_walk_0 not found"), 1);
    EXPECT_EQ(Logged("SpriteEx with area worker_walk_45 not found"), 1);
    EXPECT_EQ(Logged("SpriteEx with area worker_work not found"), 1);
    EXPECT_EQ(Logged("SpriteEx with area"), 3);
    EXPECT_EQ(Logged("Sprite in texture gone with area button not found"), 1);
    EXPECT_EQ(Logged("Sprite in texture gone with area panel not found"), 1);
    EXPECT_EQ(Logged("Sprite in texture other with area button not found"), 1);
    EXPECT_EQ(Logged("Sprite in texture"), 3);
    // The textures themselves: once each, by name.
    EXPECT_EQ(Logged("FindTexture 'gone'. Texture not loaded."), 1);
    EXPECT_EQ(Logged("FindTexture 'other'. Texture not loaded."), 1);
}

TEST_F(Atlases, HugeGridsAreCut) {
    cTextureInfo atlas(u"a");
    // The product is 10,000,000,000, more than a 32-bit int holds, so the limit has to be applied
    // without first multiplying the two as int.
    atlas.AddGridNode(u"big", {0, 0, 1, 1}, 100000, 100000, 30.0f);
    EXPECT_EQ(atlas.GetNode(0).FrameCount(), cTextureInfo::kMaxFrames);
    EXPECT_EQ(Logged("Too many frames"), 1);
}

// A texture whose upload failed has no size: texel areas get zero-sized frames, which draw
// nothing, and no division by zero happens.
class AtlasOnDevice : public DeviceFixture {
protected:
    void TearDown() override {
        GetTextureInfoRegistry().clear();
        DeviceFixture::TearDown();
    }
};

TEST_F(AtlasOnDevice, TextureWithoutSizeGivesZeroSizedFrames) {
    OpenDevice(16, 16);
    TextureHandle bad = CreateNamedTexture(u"bad", cImage(1, kImagePvrtc4Rgba, 8, 8));
    // This is the precondition of the test: with a size above 0 the texel division below would be
    // an ordinary one.
    ASSERT_EQ(bad->GetWidth(), 0);
    TextureInfoHandle atlas = CreateTextureInfo(u"bad");
    EXPECT_EQ(atlas->AddNode(u"icon", 4, 4, 8, 8, 2, 1, 10.0f), 0);
    // The grid still counts, unlike with a missing texture: 2 x 1 gives two frames, just without
    // extent.
    ASSERT_EQ(atlas->GetNode(0).FrameCount(), 2);
    for (const FrameRect& f : *atlas->GetNode(0).frames)
        EXPECT_EQ(f, FrameRect{});
    const SpriteInfo s = GetSpriteInfo(u"bad", u"icon");
    EXPECT_EQ(s.frameWidth, 0.0f);
    EXPECT_EQ(s.frameHeight, 0.0f);
    EXPECT_EQ(s.frameCount, 2);
}

} // namespace
