// The level's effect lists: floating texts rise and fade, firework emitters burst on their
// schedule and sound on theirs, bursts play their animation once (a sprite without a rate or
// without frames included), and the scene steps, routes and empties all of them.

#include "tests/scenes/LevelSupport.h"

#include "scenes/level/LevelEffects.h"

#include "world/GameHost.h"

#include "app/Random.h"
#include "engine/render/SpriteBatch.h"

#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

// Shared by the tests that call Update themselves. The expected step counts below all assume 30
// steps a second, so 4/15 s comes to 8 steps and 0.65 s to 19.5, rounded up to 20.
constexpr float kStep = 1.0f / 30.0f;

// The game object's sprite lookups with the sounds recorded instead of played.
class cSoundCounter : public cGameHost {
public:
    SpriteInfo GetSpriteInfo(const cString& atlas, const cString& area) const override {
        // The :: is needed: inside this override the plain name would find the member itself and
        // recurse. Real atlas data is passed through, so only the atlas tested below behaves
        // differently from the game.
        SpriteInfo sprite = ::GetSpriteInfo(atlas, area);
        if (atlas == cString(u"still")) { // a texture whose record carries no frames
            sprite.frames.reset();
            sprite.frameCount = 0;
        }
        return sprite;
    }
    // Ids are kept as plain ints in the order played, so a test can count them, check their range
    // and collect the distinct ones in a set.
    void PlaySound(eGameSound id) override { sounds.push_back(static_cast<int>(id)); }
    std::vector<int> sounds;
};

// Each test starts with an open device, the three firework atlases, the text font, a built scene
// and a fixed random seed. The sound counter is not installed here: until a test calls Counter(),
// sounds and sprite lookups go to the usual game object.
class Effects : public Level {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        device.Open(64, 64);
        // Four 30 x 30 frames at 15 a second: a burst plays for 4/15 s, eight steps; the same
        // without a rate; and an area without frames.
        Frames(u"firework", 15.0f);
        Frames(u"norate", 0.0f);
        Frames(u"still", 10.0f);
        MakeTestFont(u"tmpCalibriBold20", 20, 10);
        MakeScene();
        // Fixed last, so the random numbers a test sees do not depend on what building the scene
        // drew.
        RandomTestFixSeed(1234);
    }
    void TearDown() override {
        RandomTestReleaseSeed();
        // The counter is a member of this fixture and dies with it, so the global host has to
        // point back at the game object first. The level is then cleared while the device is still
        // open.
        SetGameHost(garden);
        level->Clear();
        level = nullptr;
        Level::TearDown();
        device.Close();
    }
    // Installs the sound counter over the game object for the rest of the test.
    cSoundCounter& Counter() {
        SetGameHost(&counter);
        return counter;
    }

    static void Frames(const char16_t* atlas, float fps) {
        BandedTexture(atlas, 120, 30, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}});
        // One area covers the whole 120 x 30 image as 4 columns and 1 row, which gives frames 30
        // wide. A rate of 0 leaves the frames in place but gives no frame duration to divide by.
        CreateTextureInfo(cString(atlas))->AddNode(cString(u"base"), 0, 0, 120, 30, 4, 1, fps);
    }

    WorldDevice device;
    cSoundCounter counter;
};

} // namespace

TEST_F(Effects, AFloatingTextIsOpaqueForASecondThenFadesAndGoesOnItsSixtyFirstStep) {
    cFloatingTexts texts;
    texts.Add(cString(u"+5"), {500.0f, 300.0f});
    ASSERT_EQ(texts.Texts().size(), 1u);
    float w = 0, h = 0;
    MeasurePlainText(cString(u"+5"), FindFont(cString(u"tmpCalibriBold20")).get(), w, h);
    // With a zero width the two centring checks below would pass without any centring being done.
    ASSERT_GT(w, 0.0f);
    // A copy, because the steps below change the entry and then remove it.
    const vec2 start = texts.Texts()[0].position;
    EXPECT_FLOAT_EQ(start.x, 500.0f - w / 2.0f) << "centred on the point";
    EXPECT_FLOAT_EQ(start.y, 300.0f - h / 2.0f);
    for (int step = 1; step <= 61; ++step) {
        texts.Update(kStep);
        // This has to come before the indexing below, since the list is empty once the text has
        // gone.
        if (step == 61) {
            EXPECT_TRUE(texts.Texts().empty()) << "gone on step 61";
            break;
        }
        ASSERT_EQ(texts.Texts().size(), 1u) << "step " << step;
        const cFloatingTexts::Text& t = texts.Texts()[0];
        const uint32_t alpha = t.colour >> 24;
        // The remaining life doubles as the alpha once it drops under 1. Up to step 30 it is
        // clamped to opaque; from step 31 on, a life of 0.5, for example, gives half alpha.
        if (step <= 30)
            EXPECT_EQ(t.colour, 0xFFFFFFFFu) << "opaque on step " << step;
        else
            EXPECT_EQ(t.colour, PackARGB(1.0f, 1.0f, 1.0f, t.life)) << "fading on step " << step;
        if (step == 31) {
            EXPECT_LT(alpha, 255u);
        }
        // The speed is 12 units a second and does not change during the fade: 12 units after step
        // 30, 24 after step 60. The tolerance absorbs the float error summed over the steps.
        EXPECT_NEAR(t.position.y - start.y, 12.0f * static_cast<float>(step) / 30.0f, 1e-3f);
    }
}

TEST_F(Effects, EmittersBurstAndSoundOnTheirSchedule) {
    // The first burst comes in update 1 and the gaps are whole updates. An interval of 0.65 s is
    // 19.5 steps, so 20: 1, 21, 41. One that is nominally a whole number of steps takes one more:
    // 0.4 s is 12 steps but the gap is 13, so 200 bursts end at 1 + 199 * 13 = 2588, and 0.2 s
    // gives 1 + 399 * 7 = 2794.
    const struct {
        const char* what;
        int count;
        float interval;
        // The number of silent bursts before each one that sounds. With 2, bursts 3, 6, 9 and so
        // on are heard, so 200 bursts give 66 sounds and 400 give 133; with 0 every burst is
        // heard. With 3 a single burst stays silent.
        int every;
        std::vector<int> first; // the first bursts' updates
        int last;               // the last burst's update
        int sounding;
    } cases[] = {
        {"a finished building", 5, 0.65f, 0, {1, 21, 41, 61, 81}, 81, 5},
        {"the parade's slow emitter", 200, 0.4f, 2, {1, 14, 27}, 2588, 66},
        {"the parade's fast emitter", 400, 0.2f, 2, {1, 8, 15}, 2794, 133},
        {"a count of one", 1, 0.4f, 0, {1}, 1, 1},
        {"a count of zero ends too", 0, 0.4f, 0, {1}, 1, 1},
        {"a negative count ends too", -7, 0.4f, 3, {1}, 1, 0},
    };
    cSoundCounter& sounds = Counter();
    for (const auto& c : cases) {
        sounds.sounds.clear();
        cFireworks fireworks;
        fireworks.AddEmitter({512.0f, 384.0f}, 70.0f, c.count, c.interval, c.every);
        std::vector<int> bursts;
        int update = 0;
        // The emitter must remove itself after its last burst. The cap lies well above the longest
        // schedule, 2794, and only keeps an emitter that never ends from hanging the test.
        while (!fireworks.Emitters().empty() && update < 5000) {
            ++update;
            fireworks.Update(kStep);
            // A burst made in this update has not aged yet.
            if (!fireworks.Bursts().empty() && fireworks.Bursts().back().time == 0.0f) {
                bursts.push_back(update);
                const cFireworks::Burst& b = fireworks.Bursts().back();
                // The burst stores its corner, so half its size is added to get the centre. The
                // spread of 70 holds for each axis on its own, which makes the area a square and
                // not a circle.
                EXPECT_LE(std::fabs(b.x + b.w / 2.0f - 512.0f), 70.0f) << c.what;
                EXPECT_LE(std::fabs(b.y + b.h / 2.0f - 384.0f), 70.0f) << c.what;
            }
        }
        ASSERT_FALSE(bursts.empty()) << c.what;
        EXPECT_EQ(std::vector<int>(bursts.begin(), bursts.begin() + static_cast<long>(c.first.size())),
                  c.first)
            << c.what;
        EXPECT_EQ(bursts.back(), c.last) << c.what;
        // A count of zero or less still makes one burst: the emitter fires before it looks at what
        // is left.
        EXPECT_EQ(bursts.size(), static_cast<size_t>(std::max(c.count, 1))) << c.what;
        EXPECT_EQ(static_cast<int>(sounds.sounds.size()), c.sounding) << c.what;
        for (int s : sounds.sounds)
            EXPECT_TRUE(s >= 20 && s <= 22) << c.what << ": a salute, not " << s;
        // Only the long runs have enough sounds to expect all three salutes; five random picks
        // could easily miss one.
        if (c.sounding > 60) {
            EXPECT_EQ(std::set<int>(sounds.sounds.begin(), sounds.sounds.end()).size(), 3u) << c.what;
        }
    }
}

TEST_F(Effects, ABurstPlaysItsAnimationOnceAndABurstWithoutARateNeverDrawsABadFrame) {
    cFireworks fireworks;
    fireworks.AddBurst(cString(u"firework"), cString(u"base"), {100.0f, 100.0f});
    ASSERT_EQ(fireworks.Bursts().size(), 1u);
    int steps = 0;
    // The burst's age grows by 1/30 s a step and the animation lasts 4/15 s, so the eighth step
    // reaches the end and removes it.
    while (!fireworks.Bursts().empty() && steps < 100) {
        fireworks.Update(kStep);
        ++steps;
    }
    EXPECT_EQ(steps, 8) << "4 frames at 15 a second";

    // Without a rate: frame 0 before the first update, gone in it.
    fireworks.AddBurst(cString(u"norate"), cString(u"base"), {100.0f, 100.0f});
    ASSERT_EQ(fireworks.Bursts().size(), 1u);
    EXPECT_EQ(fireworks.Bursts()[0].frameTime, 0.0f);
    cSpriteBatch batch(60, 4);
    // Drawn before any update, the only moment a burst without a rate is on screen. Choosing a
    // frame by dividing by its zero frame time would give a NaN or an infinite index here.
    fireworks.Draw(batch);
    ASSERT_EQ(batch.GetRunCount(), 1);
    // One quad, drawn as two triangles of three vertices.
    ASSERT_EQ(batch.GetRun(0).count, 6);
    const SpriteInfo sprite = GetSpriteInfo(cString(u"norate"), cString(u"base"));
    float minU = 1e9f;
    for (int v = 0; v < 6; ++v) {
        const Vertex2D& vx = batch.GetVertices()[v];
        // Checked before the minimum is taken, because std::min(minU, NaN) keeps minU and would
        // hide the bad value.
        ASSERT_TRUE(std::isfinite(vx.u) && std::isfinite(vx.v) && std::isfinite(vx.x));
        minU = std::min(minU, vx.u);
    }
    // The smallest u is the left edge of the quad, and that tells which of the four frames side by
    // side was picked.
    EXPECT_FLOAT_EQ(minU, sprite.Frame(0)->u) << "frame 0";
    fireworks.Update(kStep);
    EXPECT_TRUE(fireworks.Bursts().empty());

    // A sprite without frames, or none at all, adds nothing.
    Counter();
    // This atlas does have frames in its texture; the counter installed just above strips them
    // from the lookup. The second name was never registered at all.
    fireworks.AddBurst(cString(u"still"), cString(u"base"), {100.0f, 100.0f});
    fireworks.AddBurst(cString(u"nothing"), cString(u"base"), {100.0f, 100.0f});
    EXPECT_TRUE(fireworks.Bursts().empty());
}

TEST_F(Effects, TheLevelStepsItsEffectsAndEmptiesThemWhenItLosesFocusOrClears) {
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
    Load(b);
    cObjectHost& host = *level;
    cLevelEffects& effects = level->Effects();
    // Puts one entry in each list: a text, an emitter, a flyer of the level and a flyer of the
    // game object. Both flyers travel for 2 s, so they are still in the air after a single tick.
    // The trail handles are returned by value and can be looked up after the flyers are gone.
    const auto fill = [&] {
        host.AddFloatingText(cString(u"+3"), {64.0f, 150.0f});
        host.AddFireworkEmitter({512.0f, 384.0f}, 70.0f, 5, 0.65f, 0);
        Flyer& mine = effects.Flyers().AddFlyer(cString(u"firework"), cString(u"base"), 0.0f);
        mine.path.AddPoint({0.0f, 0.0f}, 0.0f);
        mine.path.AddPoint({100.0f, 0.0f}, 2.0f);
        Flyer& windows = garden->GetFlyers().AddFlyer(cString(), cString(), 0.0f);
        windows.path.AddPoint({0.0f, 0.0f}, 0.0f);
        windows.path.AddPoint({100.0f, 0.0f}, 2.0f);
        return std::array<ParticleEmitterRef, 2>{mine.trailEmitter, windows.trailEmitter};
    };
    fill();
    const float y0 = effects.Texts().Texts()[0].position.y;
    level->Tick();
    // One tick is one step of 1/30 s, so the text moves 12 / 30 = 0.4 units.
    EXPECT_NEAR(effects.Texts().Texts()[0].position.y - y0, 12.0f / 30.0f, 1e-4f);
    EXPECT_EQ(effects.Fireworks().Bursts().size(), 1u) << "the first burst in the first step";
    EXPECT_GT(effects.Flyers().At(0).time, 0.0f);
    EXPECT_GT(garden->GetFlyers().At(0).time, 0.0f) << "the game object's flyers step too";

    level->OnUnfocus();
    EXPECT_TRUE(effects.Texts().Texts().empty());
    EXPECT_TRUE(effects.Fireworks().Bursts().empty());
    EXPECT_TRUE(effects.Fireworks().Emitters().empty());
    EXPECT_TRUE(effects.Flyers().IsEmpty());
    EXPECT_TRUE(garden->GetFlyers().IsEmpty());

    // A restart with flyers in the air: the lists are emptied, and no reference outlives the
    // pools emptied after.
    const auto trails = fill();
    // The handles must be live before the clear, or finding them dead afterwards would prove
    // nothing.
    for (const ParticleEmitterRef& r : trails)
        ASSERT_TRUE(garden->GetParticleSystem().GetEmitter(r));
    level->Clear();
    for (const ParticleEmitterRef& r : trails)
        EXPECT_FALSE(garden->GetParticleSystem().GetEmitter(r));
    EXPECT_TRUE(effects.Texts().Texts().empty());
    EXPECT_TRUE(effects.Fireworks().Emitters().empty());
    EXPECT_TRUE(effects.Flyers().IsEmpty());
    EXPECT_TRUE(garden->GetFlyers().IsEmpty());
    Load(b);
    fill();
    // Empties the pools under flyers that are still in flight, so their trail handles go stale.
    // The flyers must carry on to the end of their paths regardless.
    garden->GetParticleSystem().Clear();
    // The 2 s path takes 60 steps; ten more leave room for rounding.
    for (int i = 0; i < 70; ++i)
        level->Tick();
    EXPECT_TRUE(effects.Flyers().IsEmpty());
    EXPECT_TRUE(garden->GetFlyers().IsEmpty());
}

namespace {

// 4 design units to a pixel.
class EffectsDraw : public Effects {
protected:
    // The small device from the base set-up is replaced before the atlases of this fixture are
    // made, so they belong to the device that draws them. 256 x 192 pixels at 4 units each cover
    // 1024 x 768 units.
    void SetUp() override {
        Effects::SetUp();
        device.Close();
        device.Open(256, 192);
        SolidAtlas(u"grey", u"a", 64, 64, 1, {{90, 90, 90, 255}});
        SolidAtlas(u"red", u"a", 64, 64, 1, {{255, 0, 0, 255}});
        SolidAtlas(u"green", u"base", 120, 30, 4, {{0, 255, 0, 255}});
        // Registers the area with a rate of 15, so the burst has a real frame duration. All four
        // frames are the same green, and the frame shown does not affect the colour.
        GetTextureInfoRegistry()[cString(u"green")]->AddNode(cString(u"base"), 0, 0, 120, 30, 4, 1, 15.0f);
    }
    Rgba At(float x, float y) const { return device.Pixel(static_cast<int>(x / 4), static_cast<int>(y / 4)); }
};

} // namespace

TEST_F(EffectsDraw, FireworksLieOverLayerSevenAndUnderEightAndTheTextsOverEveryLayer) {
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
    b.U32(OBJ_DECOR).Common(21, 200.0f, 600.0f, 7, ";grey;a");
    b.U32(OBJ_DECOR).Common(22, 700.0f, 600.0f, 8, ";red;a");
    b.U32(OBJ_DECOR).Common(23, 500.0f, 300.0f, 9, ";grey;a");
    Load(b);
    level->TickGame();
    cFireworks& fireworks = level->Effects().Fireworks();
    // Nothing steps the level between here and the drawing, so both bursts are still at their
    // start. Each is 30 units wide and centred on its decor, so the sampled pixel lies well inside
    // it.
    fireworks.AddBurst(cString(u"green"), cString(u"base"), {200.0f, 600.0f});
    fireworks.AddBurst(cString(u"green"), cString(u"base"), {700.0f, 600.0f});
    const auto frame = [&] {
        device.Begin();
        level->Render();
        device.End();
    };
    frame();
    // At(200, 600) reads pixel (50, 150). Channel 0 is red and 1 is green, so a red of 0 also
    // shows that none of the grey 90 below comes through.
    const Rgba over = At(200, 600), under = At(700, 600);
    EXPECT_EQ(over[1], 255) << "the burst over layer 7";
    EXPECT_EQ(over[0], 0);
    EXPECT_EQ(under[0], 255) << "layer 8 over the burst";
    EXPECT_EQ(under[1], 0);
    EXPECT_EQ(At(500, 300)[0], 90) << "layer 9 before the text";
    // Three equal letters centred on the point put the middle one over the sampled pixel.
    level->AddFloatingText(cString(u"aaa"), {500.0f, 300.0f});
    frame();
    const Rgba text = At(500, 300);
    // The limit is under 255 to allow for soft glyph edges, yet far above the grey 90 measured
    // before the text was added.
    EXPECT_GT(text[0], 200) << "the text over layer 9";
    EXPECT_GT(text[1], 200);
}
