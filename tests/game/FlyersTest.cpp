// The flyer lists: the path in seconds, the fading trail points and their order, the particle
// trail and the burst where a flyer stops, missing sprites, clears, and the level panel's two
// trails along a met goal's line.

#include "game/Flyers.h"

#include "game/GameControls.h"
#include "game/Garden.h"
#include "game/LevelPanel.h"
#include "game/LevelWF.h"

#include "engine/gui/GUI.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"
#include "engine/render/SpriteBatch.h"

#include "tests/support/GameFixture.h"
#include "tests/support/TestFont.h"
#include "tests/world/DrawSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Steps cFlyerList by fixed thirtieths of a second and reads back trail points, particle emitters
// and sprite batch vertices. The fixture opens a small device, defines a two-frame sprite and
// makes a cGarden, whose particle system holds the emitters of the flyers. Up to the last test,
// flyers are built by Straight, stepped with Update until they end or are cleared, and then judged
// through the emitter reference copied at the start. The last test lets the level panel add the
// flyers, and reads them from the garden's own list.
constexpr float kStep = 1.0f / 30.0f;

class Flyers : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        device.Open(64, 64);
        // A 40 x 20 sprite of two frames at 10 a second.
        BandedTexture(u"dots", 80, 20, {{255, 0, 0, 255}, {0, 255, 0, 255}});
        TextureInfoHandle info = CreateTextureInfo(cString(u"dots"));
        // The 80 x 20 area is cut into 2 columns and 1 row, which gives 80 / 2 = 40 by 20 for a
        // frame.
        info->AddNode(cString(u"a"), 0, 0, 80, 20, 2, 1, 10.0f);
        garden = std::make_unique<cGarden>();
    }
    void TearDown() override {
        // Reverses SetUp: the garden was made last and goes first, while the device is still open.
        garden.reset();
        device.Close();
        GameFixture::TearDown();
    }
    cParticleSystem& Particles() { return garden->GetParticleSystem(); }
    // The one-shot emitter of pool 2 made after the given one, if any.
    const ParticleEmitter* BurstAfter(const ParticleEmitterRef& trail) const {
        // Tries the next seven serials, so it finds a burst only if few emitters were made in
        // between. A serial that resolves to nothing is passed over.
        for (uint64_t s = trail.serial + 1; s < trail.serial + 8; ++s) {
            if (const ParticleEmitter* e = garden->GetParticleSystem().GetEmitter({2, s}))
                if (e->flags & kEmitterOneShot)
                    return e;
        }
        return nullptr;
    }

    WorldDevice device;
    std::unique_ptr<cGarden> garden;
};

// The path covers 200 units in 2 seconds at a constant y, so a flyer is near x 200 after 1 second.
// Callers copy trailEmitter out of the returned flyer, because the flyer leaves the list when it
// ends or is cleared, while the emitter can still be looked up.
Flyer& Straight(cFlyerList& list, const char16_t* atlas, const char16_t* area, float spacing) {
    Flyer& f = list.AddFlyer(cString(atlas), cString(area), spacing);
    f.path.AddPoint({100.0f, 100.0f}, 0.0f);
    f.path.AddPoint({300.0f, 100.0f}, 2.0f);
    return f;
}

} // namespace

TEST_F(Flyers, OnePointEndsOnItsSixtyFirstStepWithABurstWhereItStopped) {
    cFlyerList list;
    const ParticleEmitterRef trail = Straight(list, u"dots", u"a", 0.0f).trailEmitter;
    ASSERT_TRUE(Particles().GetEmitter(trail)) << "every flyer of the list trails";
    // 60 steps of 1/30 s add up to the 2.0 s of the path. The flyer must still be listed after the
    // sixtieth.
    for (int i = 1; i <= 60; ++i) {
        list.Update(kStep);
        ASSERT_EQ(list.Size(), 1u) << "update " << i;
    }
    // Copied by value, since the next update removes the flyer that owns the trail.
    const vec2 last = list.At(0).trail[0];
    EXPECT_NEAR(last.x, 300.0f, 0.1f);
    EXPECT_NEAR(Particles().GetEmitter(trail)->position.x, last.x, 1e-3f) << "the trail follows";
    list.Update(kStep);
    EXPECT_TRUE(list.IsEmpty());
    // The reference still resolves after the flyer has gone: ending marks the emitter as finished
    // and leaves it in its pool for now.
    const ParticleEmitter* e = Particles().GetEmitter(trail);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->flags & kEmitterFinished) << "the trail stopped";
    const ParticleEmitter* burst = BurstAfter(trail);
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->burstCount, 50);
    EXPECT_EQ(burst->spread, 15.0f);
    // An exact comparison: the burst must sit on the point stored by the sixtieth step, not on one
    // evaluated anew in the step that ends the flyer.
    EXPECT_EQ(burst->position.x, last.x);
    EXPECT_EQ(burst->position.y, last.y);
}

TEST_F(Flyers, TrailPointsFollowThePathAndFadeTowardsTheTail) {
    cFlyerList list;
    Flyer& f = Straight(list, u"dots", u"a", 0.1f);
    // Three points at a spacing of 0.1 s: each lags 0.1 s behind the one before it.
    f.trail.resize(3);
    for (int i = 0; i < 9; ++i) // 0.3 s: point 2 just at the start, point 0 at 0.3 s
        list.Update(kStep);
    const Flyer& g = list.At(0);
    // Nine steps make 9 / 30 = 0.3 s for point 0, less 0.1 s for each further point.
    const float expected[] = {0.3f, 0.2f, 0.1f};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(g.trail[i].x, list.At(0).path.Evaluate(expected[i]).x, 0.5f) << "point " << i;
    cSpriteBatch batch(600, 8);
    list.Draw(batch);
    ASSERT_EQ(batch.GetRunCount(), 1);
    ASSERT_EQ(batch.GetRun(0).count, 18) << "three quads";
    // Alpha falls evenly with the index: 255 x (3 - i) / 3 gives 255, 170 and 85 for points 0, 1
    // and 2.
    const struct {
        size_t point;
        uint32_t alpha;
    } order[] = {{2, 85}, {1, 170}, {0, 255}}; // tail first, the sprite itself last and opaque
    for (int q = 0; q < 3; ++q) {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int v = 0; v < 6; ++v) {
            // Six vertices to a quad, so quad q starts at vertex q x 6.
            const Vertex2D& vx = batch.GetVertices()[q * 6 + v];
            EXPECT_EQ(vx.colour >> 24, order[q].alpha) << "quad " << q;
            EXPECT_EQ(vx.colour & 0xFFFFFFu, 0xFFFFFFu);
            minX = std::min(minX, vx.x), maxX = std::max(maxX, vx.x);
            minY = std::min(minY, vx.y), maxY = std::max(maxY, vx.y);
        }
        const vec2 p = g.trail[order[q].point];
        EXPECT_NEAR((minX + maxX) / 2.0f, p.x, 1e-3f) << "quad " << q << " centred on its point";
        EXPECT_NEAR((minY + maxY) / 2.0f, p.y, 1e-3f);
        EXPECT_NEAR(maxX - minX, 40.0f, 1e-3f) << "the frame's size";
        EXPECT_NEAR(maxY - minY, 20.0f, 1e-3f);
    }
    // Three points end when the last one passes the end, 2.0 + 0.3 s: 69 steps in exact
    // arithmetic, of which float steps fall just short.
    int steps = 9;
    // The limit of 200 stops the test from hanging if the flyer never ends. The count starts from
    // the nine steps already made above.
    while (!list.IsEmpty() && steps < 200) {
        list.Update(kStep);
        ++steps;
    }
    EXPECT_EQ(steps, 70);
}

TEST_F(Flyers, TheFrameAdvancesAtTheSpriteRateAndWraps) {
    cFlyerList list(false);
    Flyer& f = Straight(list, u"dots", u"a", 0.0f);
    EXPECT_FLOAT_EQ(f.frameTime, 0.1f);
    std::vector<int> frames;
    // With two frames, the third step turns 0 to 1, the sixth wraps back to 0 and the ninth turns
    // to 1 again.
    for (int i = 0; i < 10; ++i) {
        list.Update(kStep);
        frames.push_back(list.At(0).frame);
    }
    // Three float steps of 1/30 come to a hair above 0.1: the frame turns every third step.
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 0, 1, 1}));
    Flyer& none = list.AddFlyer(cString(), cString(), 0.0f);
    EXPECT_FLOAT_EQ(none.frameTime, 1.0f / 30.0f) << "no sprite: 1/30";
}

TEST_F(Flyers, AMissingSpriteFliesButDrawsNothing) {
    // Two ways to have no sprite: empty names for both atlas and area, and an existing atlas that
    // lacks the area.
    for (const char16_t* area : {u"", u"nothing"}) {
        cFlyerList list;
        Flyer& f = Straight(list, area[0] ? u"dots" : u"", area, 0.0f);
        const ParticleEmitterRef trail = f.trailEmitter;
        // One step of a whole second takes the flyer halfway, so it is still in the air for the
        // checks.
        list.Update(1.0f);
        ASSERT_EQ(list.Size(), 1u);
        EXPECT_NEAR(list.At(0).trail[0].x, 200.0f, 0.5f) << "stepped";
        EXPECT_TRUE(Particles().GetEmitter(trail)) << "still trailing";
        cSpriteBatch batch(600, 8);
        list.Draw(batch);
        EXPECT_EQ(batch.GetRunCount(), 0) << "not drawn";
    }
}

TEST_F(Flyers, ClearStopsTheTrailsAndSurvivesEmptiedPools) {
    cFlyerList list;
    list.Clear(); // an empty list: nothing happens
    EXPECT_TRUE(list.IsEmpty());
    const ParticleEmitterRef a = Straight(list, u"dots", u"a", 0.0f).trailEmitter;
    // No sprite, yet it has a trail that Clear must stop like the other.
    const ParticleEmitterRef b = Straight(list, u"", u"", 0.0f).trailEmitter;
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    for (const ParticleEmitterRef& r : {a, b}) {
        ASSERT_TRUE(Particles().GetEmitter(r));
        EXPECT_TRUE(Particles().GetEmitter(r)->flags & kEmitterFinished);
    }
    // The pools emptied under a flyer in the air: its trail resolves to nothing, and neither the
    // steps nor the end reach for it.
    const ParticleEmitterRef c = Straight(list, u"dots", u"a", 0.0f).trailEmitter;
    // Emptied while the flyer is still listed, so it now holds a reference to an emitter that no
    // longer exists.
    Particles().Clear();
    EXPECT_FALSE(Particles().GetEmitter(c));
    for (int i = 0; i < 61; ++i)
        list.Update(kStep);
    EXPECT_TRUE(list.IsEmpty());
    // A count of one shows that the burst is still made and that the lost trail is not made again
    // by the 61 steps.
    EXPECT_EQ(Particles().GetPool(2).GetEmitterCount(), 1) << "only the end burst";
}

namespace {

class PanelSource : public cLevelPanelSource {
public:
    // Returned by reference, so the test can change a goal in place and the panel sees it at its
    // next update.
    const LevelGoalList& GetGoals() const override { return goals; }
    const cString& GetLevelHint() const override { return hint; }
    float GetTimeLimit() const override { return 0.0f; }
    float GetTimeLeft() const override { return 0.0f; }
    float GetProductionTimer() const override { return 0.0f; }
    void SetStartWindowClosed(bool) override {}
    LevelGoalList goals;
    cString hint;
};

} // namespace

TEST_F(Flyers, AMetGoalSendsTwoTrailsAlongItsLineOneEachWay) {
    PanelSource source;
    SetLevelPanelSource(&source);
    // The line height of 20 enters the expected points below, both for the centre of the line and
    // for the swing.
    MakeTestFont(u"task", 20, 10);
    for (int i = 0; i < 3; ++i)
        AddGoal(0x8, source.goals, cString(u"G"), cString(u"house00"), 2, eGoalKind::Build);
    // The raw pointer is taken first, because the window takes over the unique_ptr.
    auto fn = std::make_unique<cLevelWF>();
    cLevelWF* panel = fn.get();
    oxa::cWindow* w = game->gui->AddWindow(cString(u"level"), std::move(fn));
    for (const char16_t* name : {u"food", u"wood", u"gold", u"gas"})
        new oxa::cLabelCtrl(w, cString(name));
    auto* task = new oxa::cTextBoxSysCtrl(w, cString(u"task"));
    task->SetFont(cString(u"task"), 0);
    task->SetRect(10, 600, 400, 140, 0);
    (new oxa::cFrameCtrl(w, cString(u"task_frame00")))->SetFrame(5, 500, 420, 200, 12, 8, 0);
    new cSectorCtrl(w, cString(u"minute"));
    new oxa::cProgressBarSysCtrl(w, cString(u"time"));
    // Sent after the controls are in the window; the error check that follows relies on that
    // order.
    game->gui->SendEvent(w, evLoaded, 0, 0);
    ASSERT_FALSE(panel->HasError());
    cFlyerList& flyers = garden->GetFlyers();
    panel->UpdateTaskList(-1);
    EXPECT_TRUE(flyers.IsEmpty()) << "no goal met: no trails";
    // The goal was added with a count of 2, so this meets it.
    source.goals[1].done = 2;
    panel->UpdateTaskList(1);
    ASSERT_EQ(flyers.Size(), 2u);
    // Line 1's centre of a box at y 600 + 140 with lines of 20: 740 - 1.5 x 20 = 710; the line
    // runs from x 20 to 400 (d 380), swinging half a line (10) either side.
    const vec2 ways[2][4] = {{{20, 710}, {115, 720}, {305, 700}, {400, 710}},
                             {{400, 710}, {305, 720}, {115, 700}, {20, 710}}};
    // The inner points lie a quarter of the 380 from either end: 20 + 95 = 115 and 400 - 95 = 305.
    // Both trails swing to 720 first and to 700 next, but from opposite ends, so at x 115 one is
    // at 720 and the other at 700.
    for (size_t k = 0; k < 2; ++k) {
        const Flyer& f = flyers.At(k);
        EXPECT_TRUE(f.sprite.IsEmpty()) << "trails only";
        EXPECT_TRUE(f.trailEmitter);
        ASSERT_EQ(f.path.GetPointCount(), 4);
        for (int i = 0; i < 4; ++i) {
            // Parameters 0 to 3 are seconds, so a trail takes 3 s along the line.
            EXPECT_EQ(f.path.GetParameter(i), static_cast<float>(i));
            EXPECT_FLOAT_EQ(f.path.GetPoint(i).x, ways[k][i].x) << k << " " << i;
            EXPECT_FLOAT_EQ(f.path.GetPoint(i).y, ways[k][i].y) << k << " " << i;
        }
    }
    // The source is a local of this test, so the panel's pointer to it is dropped before it goes
    // out of scope.
    SetLevelPanelSource(nullptr);
}
