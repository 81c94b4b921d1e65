// Scenery and background: the decor kinds' sway and scroll, the six-vertex sway, the fish's
// random actions, and the background's two pictures, fixed place and kind check.

#include "tests/world/WorldSupport.h"

#include "world/Back.h"
#include "world/Decor.h"

#include "app/Random.h"
#include "engine/io/BitStream.h"

#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr float kPi = 3.14159265358979f;

// Lays out one single-frame area for each kind of decor. The areas must be there before a kind is
// set, since setting it looks the picture up. The "trees" sheet is 512 wide, so the cloud's area
// at 320 starts at u = 0.625; the u checks below depend on these places.
class Scenery : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Atlas(u"trees", 512, 256);
        Area(u"tree01", 0, 0, 64, 128, 1, 1, 0);
        Area(u"palm_big", 64, 0, 64, 128, 1, 1, 0);
        Area(u"ach_tree3", 128, 0, 64, 128, 1, 1, 0);
        Area(u"new_tree01", 192, 0, 64, 128, 1, 1, 0);
        Area(u"new_tree05", 256, 0, 64, 128, 1, 1, 0);
        Area(u"snowman", 320, 0, 64, 64, 1, 1, 0);
        Area(u"ach_cloud", 320, 64, 128, 64, 1, 1, 0);
        Area(u"rock", 448, 0, 64, 64, 1, 1, 0);
        Atlas(u"icon00", 64, 64);
        Area(u"finish", 0, 0, 32, 48, 1, 1, 0);
    }
    // The host owns the decor; the returned pointer is for use within the test only.
    cDecor* Decor(const char16_t* kind) {
        cDecor* d = host.Add<cDecor>();
        d->SetKind(kind);
        return d;
    }
};

TEST_F(Scenery, KindsSwayScrollOrStandStill) {
    struct Case {
        const char16_t* kind;
        float min, max, speed;
        bool scroll, breathing, picture;
    };
    // The sway is chosen by the area name after the second ";", and an exact name such as
    // ach_tree3 or new_tree05 has its own numbers. The last row shows that a bare "tree01" gets
    // neither sway nor picture, while a bare "finish" does find its picture. Kinds that stand
    // still have both limits at 0 and keep speed 1.
    const Case cases[] = {
        {u";trees;tree01", -kPi / 24, kPi / 48, 0.3f, false, false, true}, // the "tree" prefix row
        {u";trees;palm_big", -kPi / 24, kPi / 48, 0.3f, false, false, true},
        {u";trees;ach_tree3", -kPi / 24, kPi / 48, 0.2f, false, false, true},
        {u";trees;new_tree01", -kPi / 48, kPi / 48, 0.3f, false, false, true},
        {u";trees;new_tree05", -kPi / 56, kPi / 56, 0.3f, false, false, true},
        {u";trees;snowman", -kPi / 15, kPi / 15, 0.7f, false, true, true},
        {u";trees;ach_cloud", 0, 0, 1.0f, true, false, true},
        {u";trees;rock", 0, 0, 1.0f, false, false, true},
        {u"finish", 0, 0, 1.0f, false, false, true},
        {u";trees", 0, 0, 1.0f, false, false, false}, // a single ";": no area, no picture
        {u"tree01", 0, 0, 1.0f, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = cString(c.kind).ToUtf8();
        cDecor* d = Decor(c.kind);
        EXPECT_FLOAT_EQ(d->GetSwayMin(), c.min) << name;
        EXPECT_FLOAT_EQ(d->GetSwayMax(), c.max) << name;
        EXPECT_FLOAT_EQ(d->GetPhaseSpeed(), c.speed) << name;
        EXPECT_EQ(d->IsBreathing(), c.breathing) << name;
        EXPECT_EQ(static_cast<bool>(d->GetAnimationInfo().texture), c.picture) << name;
        EXPECT_EQ(d->GetStepper().mode, cFrameStepper::LoopForward) << name;
        // The starting phase isn't set by the test, so only its range can be checked.
        EXPECT_TRUE(d->GetPhase() >= 0.0f && d->GetPhase() < 1.0f) << name;
    }
}

TEST_F(Scenery, SwayIsAPingPongOfTwoOverSpeed) {
    cDecor* tree = Decor(u";trees;tree01");
    const float start = tree->GetPhase();
    tree->Update(); // state 0 -> 2 only
    EXPECT_EQ(tree->GetState(), 2);
    EXPECT_EQ(tree->GetPhase(), start);
    int steps = 0;
    // The first leg starts from an unknown phase, so its length isn't checked; it only brings the
    // tree to one extreme. The limit of 200 keeps a phase that never turns from hanging the test.
    while (tree->GetPhaseSpeed() > 0 && steps < 200) {
        tree->Update();
        ++steps;
    }
    // The phase stops exactly on the extreme when the speed changes sign, with no overshoot
    // carried into the way back.
    EXPECT_EQ(tree->GetPhase(), 1.0f);
    int back = 0;
    while (tree->GetPhaseSpeed() < 0 && back < 200) {
        tree->Update();
        ++back;
    }
    // One extreme to the other in 3.33 s at 0.3 a second.
    EXPECT_GE(back, 100);
    // A step is 1/30 s, so the phase moves 0.3 / 30 = 0.01 and a full leg takes 100 steps, or 101
    // when rounding leaves it just short.
    EXPECT_LE(back, 101);
    EXPECT_EQ(tree->GetPhase(), 0.0f);
}

TEST_F(Scenery, CloudScrollsItsTextureAndWraps) {
    cDecor* cloud = Decor(u";trees;ach_cloud");
    cloud->SetPos({300, 300});
    for (int i = 0; i < 31; ++i) // the first step only wakes it
        cloud->Update();
    // 30 moving steps of 1/30 s at 0.01 a second.
    EXPECT_NEAR(cloud->GetScrollOffset().x, 0.01f, 1e-5f);
    ResetBatch();
    cloud->Draw();
    ASSERT_EQ(VertexCount(), 6);
    EXPECT_NEAR(Vertices()[0].u, 0.625f + 0.01f, 1e-5f); // the frame's u, shifted
    // Only the texture moves; the quad stays where it was, its left edge at 300 - 64.
    EXPECT_EQ(Vertices()[0].x, 236.0f);
    int steps = 31;
    // The loop ends only on an exact zero, so the wrap has to reset the offset to 0. If it kept a
    // remainder, the loop would run on to 40000 and fail the upper limit.
    while (cloud->GetScrollOffset().x != 0.0f && steps < 40000) {
        cloud->Update();
        ++steps;
    }
    EXPECT_GT(steps, 29000); // 10 at 0.01 a second: about 30000 steps
    EXPECT_LT(steps, 31000);
}

TEST_F(Scenery, SwayDrawsSixVerticesWithTheBottomKept) {
    cDecor* tree = Decor(u";trees;snowman");
    tree->SetPos({200, 100});
    tree->Mirror() = true;
    // The first update only wakes it and the other six move the phase. The expected corners are
    // worked out from the phase read back, so the unknown start doesn't matter.
    for (int i = 0; i < 7; ++i)
        tree->Update();
    ResetBatch();
    tree->Draw();
    ASSERT_EQ(VertexCount(), 6);
    const Vertex2D* v = Vertices();
    const float phase = tree->GetPhase();
    const float a = -kPi / 15 + (2 * kPi / 15) * phase;
    // The height scale is 1 - 1/30 at both extremes (phase 0 and 1) and 1 + 1/30 in the middle.
    const float s = 1.0f + std::cos(2.0f * kPi * phase - kPi) / 30.0f;
    // The bottom edge stays at 100 - 32 = 68, so the centre moves up and down with the half
    // height.
    const float hw = 32, hh = 32 * s, cx = 200, cy = 68 + hh;
    EXPECT_FLOAT_EQ(v[0].x, 168.0f);
    EXPECT_FLOAT_EQ(v[0].y, 68.0f);
    EXPECT_FLOAT_EQ(v[1].x, 232.0f);
    EXPECT_FLOAT_EQ(v[1].y, 68.0f);
    // The top left corner is (-hw, hh) turned by the angle about the centre; vertex 5 is (hw, hh)
    // turned the same way. The bottom corners are left unturned, which keeps the foot in place.
    EXPECT_NEAR(v[2].x, cx - hw * std::cos(a) - hh * std::sin(a), 1e-3f);
    EXPECT_NEAR(v[2].y, cy - hw * std::sin(a) + hh * std::cos(a), 1e-3f);
    EXPECT_NEAR(v[5].x, cx + hw * std::cos(a) - hh * std::sin(a), 1e-3f);
    EXPECT_NEAR(v[5].y, cy + hw * std::sin(a) + hh * std::cos(a), 1e-3f);
    // The second triangle repeats the top left and bottom right corners.
    EXPECT_EQ(v[3].x, v[2].x);
    EXPECT_EQ(v[4].x, v[1].x);
    // Mirrored: the left edge takes the frame's right u.
    EXPECT_FLOAT_EQ(v[0].u, 384.0f / 512.0f);
    EXPECT_FLOAT_EQ(v[1].u, 320.0f / 512.0f);

    // A batch that refuses the six vertices draws nothing.
    ResetBatch();
    cSpriteBatch* batch = garden->GetSpriteBatch();
    // Leaves four free slots, fewer than the six a sway needs, so the draw must add nothing at all
    // rather than part of a quad.
    ASSERT_NE(batch->Allocate(static_cast<size_t>(batch->GetVertexSlots() - 4), TextureHandle()), nullptr);
    const int before = VertexCount();
    tree->Draw();
    EXPECT_EQ(VertexCount(), before);
}

TEST_F(Scenery, DecorRecordBytes) {
    cDecor* flag = Decor(u"finish");
    flag->SetId(3);
    flag->SetPos({532, 404});
    flag->SetLayer(9);
    cBitStream s;
    flag->Save(s);
    ASSERT_EQ(s.SizeBytes(), 39u);
    // In order, low byte first: the id in 4 bytes, x = 532 and y = 404 as floats, five zero bytes,
    // the layer in 4 bytes, the kind as a 16-bit length of 6 with 16-bit characters, and four
    // closing zero bytes. That makes 4 + 8 + 5 + 4 + 2 + 12 + 4 = 39. A change in any of it breaks
    // reading of saved records.
    const uint8_t expected[] = {3, 0, 0, 0,   0, 0,   5, 0x44, 0, 0,   0xCA, 0x43, 0, 0,   0, 0, 0, 9, 0, 0,
                                0, 6, 0, 'f', 0, 'i', 0, 'n',  0, 'i', 0,    's',  0, 'h', 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(s.Data(), s.Data() + 39), std::vector<uint8_t>(expected, expected + 39));
}

TEST_F(Scenery, FishPicksItsNextAction) {
    Atlas(u"fish00", 256, 64);
    // The three animations have 2, 3 and 4 frames, so the frame count alone tells which one is
    // playing.
    Area(u"idle", 0, 0, 64, 64, 2, 1, 30);
    Area(u"action0", 0, 0, 128, 64, 3, 1, 30);
    Area(u"action1", 128, 0, 128, 64, 4, 1, 30);
    cDecorEx* fish = host.Add<cDecorEx>();
    fish->SetKind(u"fish_blue");
    // The fish does not take a kind; the name passed in is dropped and it goes on with its idle
    // animation.
    EXPECT_TRUE(fish->GetKind().IsEmpty());
    EXPECT_EQ(fish->GetFrameCount(), 2);
    // Seeds that make each choice: the first draw above 90, else the second, else idle.
    auto choice = [](uint32_t seed) {
        if (RandomIntFrom(seed, 0, 100) > 90)
            return 3;
        return RandomIntFrom(seed, 0, 100) > 90 ? 4 : 2;
    };
    for (int wanted : {3, 4, 2}) {
        uint32_t seed = 1;
        while (choice(seed) != wanted)
            ++seed;
        fish->PlayAnimation(u"idle", cFrameStepper::OnceForward, true);
        fish->Update(); // two frames at 30 fps: stopped after this step
        ASSERT_FALSE(fish->IsAnimationStopped());
        // Set just before the update that ends the animation, because that update makes the draws.
        garden->randomSeed = seed;
        fish->Update();
        EXPECT_EQ(fish->GetFrameCount(), wanted);
        // The picked action also plays once, so its end leads to another choice.
        EXPECT_EQ(fish->GetStepper().mode, cFrameStepper::OnceForward);
        EXPECT_EQ(fish->GetFrame(), 0);
    }
}

class Backgrounds : public Scenery {
protected:
    // Writes a plain grey picture where a background looks for it, named after the kind with "_t"
    // for the top or "_b" for the bottom. All have the same colour, so the tests tell them apart
    // by size.
    void Picture(const std::string& name, int w, int h) {
        std::filesystem::create_directories(Posix("data/texture/back"));
        const Bytes rgb(static_cast<size_t>(w * h * 3), 0x80);
        ASSERT_TRUE(WriteFileBytes(Posix("data/texture/back/" + name + ".png"),
                                   MakePng(w, h, PNG_COLOR_TYPE_RGB, rgb)));
    }
};

TEST_F(Backgrounds, TwoPicturesAtAFixedPlace) {
    Picture("sea_t", 8, 4);
    Picture("sea_b", 8, 2);
    cBack* back = host.Add<cBack>();
    EXPECT_EQ(back->GetPos(), vec2(512, 384));
    back->SetPos({10, 10});
    back->MoveBy({5, 5});
    back->SetPosXY(1, 2);
    // None of the three ways of moving it has any effect; the centre stays at half of 1024 x 768.
    EXPECT_EQ(back->GetPos(), vec2(512, 384));
    const QuadRect b = back->GetBounds();
    EXPECT_EQ(b.x, 0.0f);
    EXPECT_EQ(b.y, 0.0f);
    EXPECT_EQ(b.w, 1024.0f);
    EXPECT_EQ(b.h, 768.0f);

    back->SetKind(u"sea");
    ASSERT_TRUE(back->GetTop());
    ASSERT_TRUE(back->GetBottom());
    // The texture is registered under a name that doesn't contain the kind, which is why all
    // backgrounds share it.
    EXPECT_EQ(back->GetTop(), FindTexture(u"back_t"));
    EXPECT_EQ(back->GetTop()->GetWidth(), 8);
    EXPECT_EQ(back->GetBottom()->GetHeight(), 2);
    EXPECT_EQ(back->GetTop()->GetAddressMode(), D3DTADDRESS_CLAMP);

    ResetBatch();
    back->Draw();
    ASSERT_EQ(VertexCount(), 12);
    const Vertex2D* v = Vertices();
    // The bottom picture is drawn first, from y = 0 to 256, and the top one from 256 to 768, both
    // stretched over the full width.
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_EQ(v[5].y, 256.0f);
    EXPECT_EQ(v[6].y, 256.0f);
    EXPECT_EQ(v[11].y, 768.0f);
    EXPECT_EQ(v[11].x, 1024.0f);
    EXPECT_EQ(garden->GetSpriteBatch()->GetRun(0).texture, back->GetBottom());

    // The same kind again loads nothing; another kind replaces the pictures in place.
    Picture("sea_t", 16, 4);
    // The file is now 16 wide, so a width still at 8 proves that it wasn't read again.
    back->SetKind(u"sea");
    EXPECT_EQ(back->GetTop()->GetWidth(), 8);
    Picture("lake_t", 32, 4);
    Picture("lake_b", 32, 2);
    const TextureHandle top = back->GetTop();
    back->SetKind(u"lake");
    // The handle stays the same and only its contents change, so whoever holds it sees the new
    // picture.
    EXPECT_EQ(back->GetTop(), top);
    EXPECT_EQ(top->GetWidth(), 32);
}

TEST_F(Backgrounds, EachBackgroundDrawsItsOwnPicturesAfterAnotherReplacedThem) {
    // The map's background and a level's share the two textures: back from a level, the map
    // shows its own picture again, and so does the level after the map.
    Picture("map_t", 8, 4);
    Picture("map_b", 8, 2);
    Picture("meadow_t", 32, 4);
    Picture("meadow_b", 32, 2);
    cBack* map = host.Add<cBack>();
    cBack* level = host.Add<cBack>();
    map->SetKind(u"map");
    level->SetKind(u"meadow");
    ASSERT_EQ(map->GetTop(), level->GetTop());
    EXPECT_EQ(map->GetTop()->GetWidth(), 32);
    // The second round adds the change from the level back to the map, which the first does not
    // cover after a draw.
    for (int round = 0; round < 2; ++round) {
        ResetBatch();
        map->Draw();
        EXPECT_EQ(map->GetTop()->GetWidth(), 8);
        EXPECT_EQ(map->GetBottom()->GetWidth(), 8);
        level->Draw();
        EXPECT_EQ(level->GetTop()->GetWidth(), 32);
        EXPECT_EQ(level->GetBottom()->GetWidth(), 32);
    }
    // Setting the kind the other one replaced loads it again.
    map->SetKind(u"map");
    // The map's kind is already "map", yet the level's pictures are loaded at this point. An equal
    // kind may skip loading only while the textures still hold that kind's pictures.
    EXPECT_EQ(map->GetTop()->GetWidth(), 8);
}

TEST_F(Backgrounds, KindThatIsNoSafeNameIsRefused) {
    Picture("sea_t", 8, 4);
    Picture("sea_b", 8, 2);
    cBack* back = host.Add<cBack>();
    back->SetKind(u"sea");
    // Drops the lines logged so far, so that the count at the end covers the refusals alone.
    ForgetLines();
    // The kind becomes part of a file name. Tried in turn are a path, a capital, a space, a
    // backslash and a letter outside ASCII; each leaves the old kind and its pictures in place.
    for (const char16_t* bad : {u"../../conf/x", u"Sea", u"sea t", u"a\\b", u"s\u00e9a"}) {
        back->SetKind(bad);
        EXPECT_EQ(back->GetKind(), u"sea");
        EXPECT_EQ(back->GetTop()->GetWidth(), 8);
    }
    EXPECT_EQ(CountLogged("refused"), 5u);
}

} // namespace
