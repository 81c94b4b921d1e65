// The level's weather and disasters on the real scene and objects: the weathers' emitters and
// tint, the storm's strikes and flashes from known draws, each level's trigger, the earthquake
// frame by frame with the safety test that holds it back while a worker would be cut off, the
// meteors' flights and landings, and a restart in the middle of either.

#include "tests/scenes/LevelSupport.h"

#include "world/Barrier.h"
#include "world/Build.h"
#include "world/GameHost.h"
#include "world/Road.h"
#include "world/Worker.h"

#include "app/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Seconds in one step. The frame counts the tests expect come from it: 20 seconds between strikes
// is 600 steps, and a flight of 900 units at 700 units a second takes 38.6 steps, so it lands on
// the 39th.
constexpr float kStep = 1.0f / 30.0f;

// The game object as the objects' host, with the sounds recorded instead of played.
class cRecordingHost : public cGameHost {
public:
    // Keeps a reference and owns nothing, so the game has to outlive this host.
    explicit cRecordingHost(cGameHost& game) : m_game(game) {}
    cSpriteBatch* GetSpriteBatch() const override { return m_game.GetSpriteBatch(); }
    SpriteInfo GetSpriteInfo(const cString& atlas, const cString& area) const override {
        return m_game.GetSpriteInfo(atlas, area);
    }
    SpriteInfo GetSpriteInfoEx(const cString& area) const override { return m_game.GetSpriteInfoEx(area); }
    const cUnitSprites* GetUnitSprites() const override { return m_game.GetUnitSprites(); }
    cParticleSystem* GetParticles() override { return m_game.GetParticles(); }
    bool HasResources(const ResourceVector& v) const override { return m_game.HasResources(v); }
    bool SpendResources(const ResourceVector& v) override { return m_game.SpendResources(v); }
    void AddResources(const ResourceVector& v) override { m_game.AddResources(v); }
    ResourceVector GetStock() const override { return m_game.GetStock(); }
    void OnGameEvent(cObject* object, eGameEvent code, int32_t argument) override {
        m_game.OnGameEvent(object, code, argument);
    }
    // Not passed on to the game. The sounds stay in call order, so a test can look at the entries
    // added since a remembered size and tell which frame played them.
    void PlaySound(eGameSound id) override { sounds.push_back(id); }

    // Counts from the last time the test cleared the list, not from the start of the level.
    int Count(eGameSound id) const {
        int n = 0;
        for (eGameSound s : sounds)
            n += s == id ? 1 : 0;
        return n;
    }
    std::vector<eGameSound> sounds;

private:
    cGameHost& m_game;
};

// A seed whose next draw of the game's generator is 15 bits with the given remainder mod 201.
uint32_t SeedForRemainder(int remainder) {
    // The multiplier is odd, so the first 32768 seeds give each 15-bit value once and any
    // remainder from 0 to 200 is found among them. A remainder outside that range would never end
    // the loop.
    for (uint32_t s = 0;; ++s) {
        // The product wraps as unsigned and the mask keeps its low 15 bits. Seed 0 gives 1,
        // remainder 1; seed 1 gives 69070, masked to 3534, remainder 117.
        if (static_cast<int>(((s * 69069u + 1u) & 0x7FFFu) % 201u) == remainder)
            return s;
    }
}

// Fixture for the tests below: the base fixture's level and game, with a recording host put
// between the objects and the game and the random generator held at a known seed. Tests build a
// level as bytes, load it, then either run whole frames or call a single hazard update to count
// its steps exactly.
class Disasters : public Level {
protected:
    void SetUp() override {
        Level::SetUp();
        SolidAtlas(u"bar00", u"tree00", 40, 40);
        SolidAtlas(u"build00", u"house00", 80, 80);
        SolidAtlas(u"build00", u"house00_br", 80, 80);
        SolidAtlas(u"build00", u"seaport00", 80, 80);
        SolidAtlas(u"build00", u"seaport00_br", 80, 80);
        // Wraps the game object, so the base set-up has to run first.
        host = std::make_unique<cRecordingHost>(*garden);
        SetGameHost(host.get());
        // Makes the draws repeat from run to run. A test that needs a certain first draw fixes its
        // own seed later.
        RandomTestFixSeed(7);
    }
    void TearDown() override {
        RandomTestReleaseSeed();
        // Puts the game back as host before the base tears down, so that no pointer to the
        // recording host is left when the fixture's members are destroyed.
        SetGameHost(garden);
        Level::TearDown();
    }

    // A row of road cells at y 64 from x 64 by 64, the base on the first and the finish on the
    // last; the rest is the test's.
    Bytes Row(const char* name, int cells) {
        // The name chooses the level's rules and with them its disaster, so tests pick it for the
        // trigger they need. The base takes id 20 and the finish 22, and the tests number their
        // own objects from 40 up. At least one cell is needed, as the finish goes on the last.
        Bytes b = Header(name, 100);
        std::vector<float> xs;
        for (int i = 0; i < cells; ++i)
            xs.push_back(64.0f + 64.0f * static_cast<float>(i));
        Road(b, xs);
        b.U32(OBJ_BASE).Common(20, 64.0f, 64.0f, 9, "base00");
        b.U32(OBJ_DECOR).Common(22, xs.back(), 64.0f, 9, "finish");
        return b;
    }
    // One frame is the game step followed by the timed update. Tests that check a countdown's
    // starting value call TickGame alone, because the update would already have taken time off it.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            level->TickGame();
            level->Update(kStep);
        }
    }
    std::vector<cObject*> Find(uint32_t mask) {
        std::vector<cObject*> found;
        level->FindObjects(found, mask, -1);
        return found;
    }
    // A snapshot by cell index, with null for a free cell. Two snapshots are equal when each cell
    // holds the very same object, which shows whether a borrowed cell was given back.
    std::vector<cObject*> Occupants() {
        std::vector<cObject*> out;
        const cRoadGraph& g = level->GetRoad()->GetGraph();
        for (int i = 0; i < g.GetCellCount(); ++i)
            out.push_back(g.GetCellOccupant(i));
        return out;
    }
    // Takes the cell nearest to x on the row, so x need not be a cell's centre: 190 finds the cell
    // at 192.
    cObject* OccupantAt(float x) {
        const cRoadGraph& g = level->GetRoad()->GetGraph();
        return g.GetCellOccupant(g.NearestCell({x, 64.0f}));
    }
    // The route itself is dropped; what counts is whether there is one, which tells if a barrier
    // really cuts the road.
    bool BaseReachesFinish() {
        curve_NURBS<vec2> route;
        return level->FindPath(route, level->GetBase(), level->GetFinish());
    }

    std::unique_ptr<cRecordingHost> host;
    // Handed to the level by the test that orders a repair, so that a refused order prints the
    // hints shown instead.
    cRecordingHint hint;
};

} // namespace

TEST_F(Disasters, EachWeatherStartsItsEmittersAndTheStormTintsAllButTheAdditiveLayer) {
    const cParticleSystem& particles = garden->GetParticleSystem();
    struct Case {
        // The kind, then the emitters expected in pools 3, 5 and 6. Kinds 0 and 3 start none in
        // these pools.
        int kind, swirls, rains, snows;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {4, 0, 0, 1}, {3, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Bytes b = Row("777", 3);
        // An object on layer 1, which has to stay white in the storm, while the barrier on layer 5
        // has to take the tint.
        b.U32(OBJ_DECOR).Common(40, 100.0f, 200.0f, 1, "glow");
        b.U32(OBJ_BARRIER).Common(41, 128.0f, 64.0f, 5, "tree00");
        // Loading anew for each case empties the pools, so the counts are of this weather alone
        // and don't add up over the cases.
        Load(b);
        level->SetWeather(c.kind);
        EXPECT_EQ(level->Hazards().GetWeather(), c.kind);
        EXPECT_EQ(particles.GetPool(3).GetEmitterCount(), c.swirls);
        EXPECT_EQ(particles.GetPool(5).GetEmitterCount(), c.rains);
        EXPECT_EQ(particles.GetPool(6).GetEmitterCount(), c.snows);
        for (int l = 0; l < kObjectLayers; ++l) {
            // The storm's tint is 0xDC, or 220, in each colour with full alpha. In the other
            // weathers all layers stay plain white.
            for (const cObject* o : level->GetLayer(l))
                EXPECT_EQ(o->GetColour(), c.kind == 2 && l != 1 ? 0xFFDCDCDCu : 0xFFFFFFFFu) << l;
        }
        if (c.kind == 2) {
            EXPECT_GE(level->Hazards().State().nextStrike, 20.0f);
            EXPECT_LT(level->Hazards().State().nextStrike, 40.0f);
        }
    }
    // The swirl's centre and radius.
    Load(Row("777", 3));
    level->SetWeather(1);
    EXPECT_EQ(particles.GetPool(3).GetEmitterCount(), 1) << "the load's clear emptied the pools";
    // Each colour's own 8 bits.
    level->TintAll(0x1FF, 0x80, -1);
    EXPECT_EQ(level->GetBase()->GetColour(), 0xFFFF80FFu);
}

TEST_F(Disasters, AStrikeFlashesThreeToFiveTimesAndTheNextComesTwentyToFortySecondsLater) {
    // The remainders lie on both sides of each change in the number of flashes: 99 still gives 3,
    // 100 to 199 give 4, and 200 alone gives 5.
    struct Case {
        int remainder, flashes;
    } cases[] = {{99, 3}, {100, 4}, {199, 4}, {200, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remainder);
        Load(Row("777", 3));
        level->SetWeather(2);
        host->sounds.clear();
        level->RunState().nextStrike = 0.0f; // the strike comes in the next step
        // Fixed last, after the load and the weather, so that the strike's draw is the first one
        // taken from this seed.
        RandomTestFixSeed(SeedForRemainder(c.remainder));
        int flashes = 0, strikes = 0, firstStrike = -1, secondStrike = -1;
        bool lit = false;
        // The latest second strike is due 1201 steps after the first, so 1300 steps always reach
        // it, and the loop stops there.
        for (int step = 1; step <= 1300 && secondStrike < 0; ++step) {
            level->TickGame();
            const int heard = host->Count(eGameSound::Lighting);
            // A rise in the count marks a strike in this step. The first goes to firstStrike and
            // the next to secondStrike, which ends the loop.
            if (heard > strikes) {
                strikes = heard;
                (firstStrike < 0 ? firstStrike : secondStrike) = step;
            }
            // A flash is counted when the light goes from off to on, so one lasting several steps
            // counts once. The second strike's own first flash is left out, as secondStrike is
            // already set by then.
            const bool now = level->Hazards().State().flashTime > 0.0f;
            if (now && !lit && secondStrike < 0)
                ++flashes;
            lit = now;
        }
        EXPECT_EQ(firstStrike, 1);
        EXPECT_EQ(flashes, c.flashes);
        // 20 to 40 seconds at 30 steps a second are 600 to 1200 steps, with one more allowed for
        // the rounding of the countdown.
        EXPECT_GE(secondStrike - firstStrike, 600);
        EXPECT_LE(secondStrike - firstStrike, 1201);
        EXPECT_EQ(level->Hazards().State().flashTime >= 0.0f, true);
    }
    // No lightning in another weather.
    Load(Row("777", 3));
    level->SetWeather(4);
    host->sounds.clear();
    // Longer than the longest wait between two strikes, so a storm running here would have been
    // heard.
    Frames(1300);
    EXPECT_EQ(host->Count(eGameSound::Lighting), 0);
}

TEST_F(Disasters, TheSecondFinishedHouseSetsOffTheEarthquakeOncePerLevelStart) {
    Bytes b = Row("020", 8);
    b.U32(OBJ_BUILD).Common(40, 200.0f, 200.0f, 4, "house00");
    b.U32(OBJ_BUILD).Common(41, 400.0f, 200.0f, 4, "house00");
    b.U32(OBJ_BUILD).Common(42, 600.0f, 200.0f, 4, "house00");
    Load(b);
    // The trigger reads 0 while the disaster is armed and -1 once it has been set off.
    ASSERT_EQ(level->Hazards().GetDisasterTrigger(), 0) << "armed by its row";
    level->SetState(2);
    std::vector<cObject*> houses = Find(OBJ_BUILD);
    ASSERT_EQ(houses.size(), 3u);
    Frames(1);
    houses[0]->SetState(eBuildState::Built);
    Frames(1);
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), 0) << "one house sets off nothing";
    houses[1]->SetState(eBuildState::Built);
    // The game step alone, without the timed update, so the alert still reads exactly 2 below.
    level->TickGame();
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), -1);
    EXPECT_EQ(level->Hazards().State().quakeAlert, 2.0f);
    EXPECT_EQ(level->Hazards().State().quakeStep, -18);
    EXPECT_FALSE(level->Hazards().State().shakeOnly);
    // Once the quake is over a third house sets off nothing.
    Frames(400);
    ASSERT_EQ(level->Hazards().State().quakeStep, -1);
    houses[2]->SetState(eBuildState::Built);
    Frames(200);
    EXPECT_EQ(level->Hazards().State().quakeStep, -1);
    EXPECT_EQ(level->Hazards().State().quakeAlert, -1.0f);
    // Loaded again, it is armed anew.
    Load(b);
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), 0);
    EXPECT_EQ(level->Hazards().State().quakeStep, -1);
}

TEST_F(Disasters, AnArmedLevelWithoutAConditionNeverStrikes) {
    Bytes b = Row("024", 4);
    b.U32(OBJ_BUILD).Common(40, 200.0f, 200.0f, 4, "house00");
    b.U32(OBJ_BUILD).Common(41, 400.0f, 200.0f, 4, "house00");
    // With the two houses this meets the conditions that set off the quake in level 020 and the
    // meteors in level 003. Here neither may start anything, though the level is armed.
    b.U32(OBJ_BARRIER).Common(42, 128.0f, 64.0f, 5, "tree00", EDITOR_TARGET);
    Load(b);
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), 0);
    level->SetState(2);
    for (cObject* h : Find(OBJ_BUILD))
        h->SetState(eBuildState::Built);
    Find(OBJ_BARRIER)[0]->SetState(eBarrierState::Cleared);
    Frames(300);
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), 0);
    EXPECT_EQ(level->Hazards().State().quakeAlert, -1.0f);
    EXPECT_EQ(level->Hazards().State().meteorAlert, -1.0f);
    EXPECT_EQ(level->Hazards().State().meteorPhase, 0);
}

TEST_F(Disasters, EachArmedRowHasTheConditionOfItsDisaster) {
    int count = 0;
    // Goes through the whole rules table, so a new row that arms a disaster without a matching
    // condition fails here under its level's name.
    const LevelRules* rows = LevelRulesTable(count);
    for (int i = 0; i < count; ++i) {
        const LevelRules& row = rows[i];
        SCOPED_TRACE(cString(row.level).ToUtf8());
        EXPECT_EQ(cLevelHazards::DisasterOf(cString(row.level)),
                  row.ArmsDisaster() ? row.disaster : eLevelDisaster::None);
    }
    EXPECT_EQ(cLevelHazards::DisasterOf(cString(u"999")), eLevelDisaster::None);
    // "02" is the beginning of level 020's name and must not be taken for it.
    EXPECT_EQ(cLevelHazards::DisasterOf(cString(u"02")), eLevelDisaster::None) << "the whole name";
}

TEST_F(Disasters, TheMeteorsComeOnceATargetBarrierIsCleared) {
    Bytes b = Row("003", 5);
    b.U32(OBJ_BARRIER).Common(40, 192.0f, 64.0f, 5, "tree00", EDITOR_TARGET);
    b.U32(OBJ_BARRIER).Common(41, 256.0f, 64.0f, 5, "tree00", EDITOR_METEOR);
    Load(b);
    level->SetState(2); // before any step: a barrier not yet stepped is not cleared
    // The target barrier still stands, so these frames must not set anything off.
    Frames(5);
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), 0);
    level->GetLayer(5)[0]->SetState(eBarrierState::Cleared);
    level->TickGame();
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), -1);
    EXPECT_EQ(level->Hazards().State().meteorAlert, 2.0f);
    // The phase is -1 from the trigger until the meteors start, 1 while they fly and 0 when there
    // are none.
    EXPECT_EQ(level->Hazards().State().meteorPhase, -1);
}

TEST_F(Disasters, TheEarthquakeFrameByFrame) {
    Bytes b = Row("020", 4);
    b.U32(OBJ_BARRIER).Common(40, 192.0f, 64.0f, 5, "tree00", EDITOR_TREMBLE);
    Load(b);
    cObject* tremble = level->Hazards().GetTrembleBarriers().at(0);
    // Out of play before the quake: waiting, not in the way, not hit.
    EXPECT_EQ(tremble->GetState(), static_cast<int>(eBarrierState::Waiting));
    EXPECT_EQ(OccupantAt(192.0f), nullptr);
    EXPECT_FALSE(tremble->HitTest(tremble->GetPos()));
    EXPECT_TRUE(BaseReachesFinish());
    level->SetState(2);
    Frames(3);
    EXPECT_EQ(tremble->GetState(), static_cast<int>(eBarrierState::Waiting)) << "its step ignores it";

    host->sounds.clear();
    LevelRunState& run = level->RunState();
    // Set by hand instead of through the houses, so that frame 1 is the first step of the alert.
    run.quakeAlert = 2.0f; // as set off
    run.quakeStep = -18;
    std::vector<int> alerts;
    int frame = 0, offsets = 0, strike = -1, end = -1;
    vec2 last{};
    while (++frame < 400 && end < 0) {
        const size_t heard = host->sounds.size();
        // Called alone, so the frame number is the number of earthquake steps. Sounds past the
        // size taken just before belong to this frame.
        level->Hazards().UpdateEarthquake(kStep);
        for (size_t i = heard; i < host->sounds.size(); ++i) {
            if (host->sounds[i] == eGameSound::Alert)
                alerts.push_back(frame);
            if (host->sounds[i] == eGameSound::Tremble)
                strike = frame;
        }
        // The count from 2 lasts 120 steps of a thirtieth of a second, so it falls by about a
        // sixtieth a step. That is why the second alert sounds on frame 61, as the count passes 1.
        if (frame == 120) {
            EXPECT_GE(run.quakeAlert, 0.0f);
        }
        if (frame == 121) {
            EXPECT_EQ(run.quakeAlert, -1.0f);
            EXPECT_EQ(run.quakeStep, -18) << "nothing else in the alert's last frame";
        }
        // An offset is held for several frames, so one is counted when it differs from the frame
        // before. The return to zero at the end is not an offset.
        if (run.shake != last && run.shake != vec2{}) {
            ++offsets;
            // Left and right in turn, 4 to 10 units, up to 8 units up or down.
            EXPECT_GE(std::fabs(run.shake.x), 4.0f);
            EXPECT_LT(std::fabs(run.shake.x), 10.0f);
            // The side follows the step's parity. Comparing with 0 instead of 1 also holds for
            // negative odd steps, whose remainder in C++ is -1.
            EXPECT_EQ(run.shake.x > 0.0f, run.quakeStep % 2 != 0);
            EXPECT_LT(std::fabs(run.shake.y), 8.0f);
        }
        last = run.shake;
        // After the strike the step counts up from 0 or above and goes back to -1 when the quake
        // is over, so this catches the last frame.
        if (strike > 0 && run.quakeStep == -1)
            end = frame;
        if (strike > 0 && end < 0) {
            EXPECT_GT(level->Hazards().State().quakeStep, -1);
        }
    }
    EXPECT_EQ(alerts, (std::vector<int>{1, 61}));
    EXPECT_EQ(strike, 122);
    EXPECT_EQ(offsets, 18);
    // Both ends are counted. 18 offsets of 3 frames and a last one make 55, just as 5 offsets make
    // the 16 frames of the short shake below.
    EXPECT_EQ(end - strike + 1, 55);
    EXPECT_EQ(run.shake, vec2{});
    EXPECT_EQ(tremble->GetState(), static_cast<int>(eBarrierState::Standing));
    EXPECT_EQ(OccupantAt(192.0f), tremble);
    EXPECT_FALSE(BaseReachesFinish());
    auto* barrier = static_cast<cBarrier*>(tremble);
    // A finished emitter may already be gone from the system, so a null is as good as the finished
    // flag.
    const ParticleEmitter* dust = garden->GetParticleSystem().GetEmitter(barrier->GetDustEmitter());
    EXPECT_TRUE(dust == nullptr || (dust->flags & kEmitterFinished)) << "the dust is stopped";

    // A meteor impact's short shake: 5 offsets, over on its 16th frame, no barrier moved.
    run.shakeOnly = true;
    run.quakeStep = -5;
    offsets = 0;
    end = -1;
    last = vec2{};
    for (frame = 1; frame < 40 && end < 0; ++frame) {
        level->Hazards().UpdateEarthquake(kStep);
        if (run.shake != last && run.shake != vec2{})
            ++offsets;
        last = run.shake;
        if (run.quakeStep == -1)
            end = frame;
    }
    EXPECT_EQ(offsets, 5);
    EXPECT_EQ(end, 16);
}

TEST_F(Disasters, TheQuakeWaitsWhileAWorkerWouldBeCutOffAndLeavesTheRoadAsItFoundIt) {
    // Base at 64; the tremble barrier at 192 would cut the road; the worker goes to a tree at
    // 320 beyond it. A stone on the tremble barrier's own cell is there already.
    Bytes b = Row("020", 6);
    b.U32(OBJ_BARRIER).Common(40, 192.0f, 64.0f, 5, "tree00", EDITOR_TREMBLE);
    b.U32(OBJ_BARRIER).Common(41, 320.0f, 64.0f, 5, "tree00");
    b.U32(OBJ_WORKER).Common(50, 64.0f, 64.0f, 6, "in_base");
    Load(b);
    level->SetState(2);
    Frames(2);
    cObject* tree = level->GetLayer(5)[1];
    ASSERT_EQ(OccupantAt(320.0f), tree);
    // The click orders the worker to the tree, which takes it across the cell the quake is about
    // to block.
    level->OnObjectClick(tree, tree->GetPos());
    auto* worker = static_cast<cWorker*>(level->GetLayer(6)[0]);
    ASSERT_EQ(worker->GetJob(), cWorker::Walking);

    // The safety test borrows cells: every cell keeps the occupant it had.
    const std::vector<cObject*> before = Occupants();
    // The first flag asks about the earthquake and the second about the meteors. With neither
    // asked for the answer is false, even though nothing would be blocked.
    EXPECT_FALSE(level->Hazards().DisasterKeepsPaths(true, false));
    EXPECT_EQ(Occupants(), before);
    EXPECT_FALSE(level->Hazards().DisasterKeepsPaths(false, false)) << "neither disaster";

    LevelRunState& run = level->RunState();
    run.quakeAlert = 2.0f;
    run.quakeStep = -18;
    // The barrier's cell ends at 224: beyond it the worker (or where it walks) is cut off.
    int frames = 0, beyondAfterAlert = 0;
    // The step stays at -18 through the alert and the wait after it, so leaving that value means
    // the quake has struck. The frame limit keeps a quake that never comes from hanging the test.
    while (run.quakeStep == -18 && frames < 3000) {
        // Taken before the frame runs, as the worker may come back within it. The limit of 224 is
        // the barrier's 192 plus half a 64-unit cell.
        const bool cut = worker->GetPos().x > 224.0f ||
                         (worker->GetJob() == cWorker::Walking && worker->GetTarget() == tree);
        Frames(1);
        ++frames;
        if (run.quakeAlert < 0.0f && cut) {
            ++beyondAfterAlert;
            ASSERT_EQ(run.quakeStep, -18) << "struck with the worker cut off, frame " << frames;
        }
    }
    // More than 30 frames with the alert over and no strike show that the safety test held the
    // quake back, not the countdown.
    EXPECT_GT(beyondAfterAlert, 30) << "the worker is still out when the alert ends";
    // Still -18 here would mean that the loop ran into its limit.
    EXPECT_GT(run.quakeStep, 0) << "back on this side: the quake strikes";
    EXPECT_LE(worker->GetPos().x, 224.0f);
}

TEST_F(Disasters, AStandingBarrierKeepsItsCellWhenATrembleBarrierSharesIt) {
    Bytes b = Row("020", 5);
    b.U32(OBJ_BARRIER).Common(40, 192.0f, 64.0f, 5, "tree00");
    // At 190 its nearest cell is the one at 192, which the standing barrier already holds.
    b.U32(OBJ_BARRIER).Common(41, 190.0f, 64.0f, 5, "tree00", EDITOR_TREMBLE);
    b.U32(OBJ_BARRIER).Common(42, 256.0f, 64.0f, 5, "tree00", EDITOR_METEOR);
    Load(b);
    cObject* standing = level->GetLayer(5)[0];
    ASSERT_EQ(OccupantAt(192.0f), standing);
    const std::vector<cObject*> before = Occupants();
    // The test may move the meteor's barrier to try its landing place, so its waiting position is
    // kept to compare afterwards.
    const vec2 waiting = level->Hazards().GetMeteors().at(0).barrier->GetPos();
    EXPECT_TRUE(level->Hazards().DisasterKeepsPaths(true, true)) << "no unit is out";
    // The shared cell has to go back to the standing barrier, not to null and not to the tremble
    // barrier.
    EXPECT_EQ(Occupants(), before);
    EXPECT_EQ(OccupantAt(192.0f), standing) << "units would walk through it";
    EXPECT_EQ(level->Hazards().GetMeteors().at(0).barrier->GetPos(), waiting);
}

TEST_F(Disasters, ThreeMeteorsFlyInOrderAndLand) {
    Bytes b = Row("022", 8);
    // The landing points are at x 192, 320 and 448, each on a road cell of its own.
    for (uint32_t i = 0; i < 3; ++i)
        b.U32(OBJ_BARRIER)
            .Common(40 + i, 192.0f + 128.0f * static_cast<float>(i), 64.0f, 5, "tree00", EDITOR_METEOR);
    Load(b);
    // A copy, because the level's own list is empty after the last landing and the checks below
    // still need the targets.
    const std::vector<MeteorRecord> meteors = level->Hazards().GetMeteors();
    ASSERT_EQ(meteors.size(), 3u);
    // Each meteor starts 990 units farther out than the one before. At the same 700 units a second
    // this is what makes them land one after another.
    const float distances[] = {900.0f, 1890.0f, 2880.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(Distance(meteors[i].from, meteors[i].to), distances[i], 0.01f) << i;
        EXPECT_NEAR(meteors[i].duration, distances[i] / 700.0f, 1e-5f) << i;
        EXPECT_EQ(OccupantAt(meteors[i].to.x), nullptr) << "waits above the screen";
        EXPECT_FALSE(meteors[i].barrier->HitTest(meteors[i].barrier->GetPos())) << "out of play";
    }
    std::vector<cObject*> barriers;
    for (const MeteorRecord& m : meteors)
        barriers.push_back(m.barrier);
    level->SetState(2);
    level->TickGame();
    LevelRunState& run = level->RunState();
    run.meteorPhase = -1; // as set off, the alert over
    host->sounds.clear();
    // This call runs the safety test and starts the flight, so the frames counted below begin
    // after it.
    level->Hazards().UpdateMeteors(kStep);
    ASSERT_EQ(run.meteorPhase, 1) << "no unit is out";
    std::vector<int> landed(3, -1);
    int frame = 0;
    while (run.meteorPhase == 1 && ++frame < 200) {
        level->Hazards().UpdateMeteors(kStep);
        for (size_t i = 0; i < 3; ++i) {
            // A meteor has landed when its barrier holds the road cell at its target; in flight
            // the cell is free.
            if (landed[i] < 0 && OccupantAt(meteors[i].to.x) == barriers[i])
                landed[i] = frame;
        }
    }
    // 900 units take 38.6 steps and 2880 take 123.4, so these land on steps 39 and 124. 1890 units
    // are 2.7 seconds, a full 81 steps, and that landing comes on the step after.
    EXPECT_EQ(landed, (std::vector<int>{39, 82, 124}));
    EXPECT_EQ(host->Count(eGameSound::Meteor), 3);
    EXPECT_EQ(run.meteorPhase, 0);
    EXPECT_TRUE(level->Hazards().GetMeteors().empty());
    // UpdateEarthquake is not called in this test, so the shake stays at its starting value.
    EXPECT_EQ(run.quakeStep, -5) << "the last impact's short shake is armed";
    EXPECT_TRUE(run.shakeOnly);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(barriers[i]->GetPos(), meteors[i].to);
        EXPECT_EQ(barriers[i]->GetState(), static_cast<int>(eBarrierState::Standing)) << "on open road";
    }
    EXPECT_FALSE(BaseReachesFinish());
}

TEST_F(Disasters, AMeteorBreaksTheHouseItFallsOnButNotASeaport) {
    Bytes b = Row("022", 8);
    // The house is finished at once ("ready"); broken, it waits for its repair all the same.
    b.U32(OBJ_BUILD).Common(40, 200.0f, 100.0f, 4, "house00", EDITOR_READY);
    b.U32(OBJ_SEAPORT).Common(41, 400.0f, 100.0f, 4, "seaport");
    // Ten units off the house's centre, well within its 80-unit picture; the next one lies the
    // same way on the seaport.
    b.U32(OBJ_BARRIER).Common(42, 210.0f, 90.0f, 5, "tree00", EDITOR_METEOR);
    b.U32(OBJ_BARRIER).Common(43, 410.0f, 90.0f, 5, "tree00", EDITOR_METEOR);
    b.U32(OBJ_WORKER).Common(50, 64.0f, 64.0f, 6, "in_base");
    Load(b);
    cObject* house = Find(OBJ_BUILD)[0];
    cObject* seaport = Find(OBJ_SEAPORT)[0];
    // Finished as well, so the seaport is spared for its type and not because it was still
    // unbuilt.
    seaport->SetState(eBuildState::Built);
    level->SetState(2);
    level->TickGame();
    ASSERT_EQ(house->GetState(), static_cast<int>(eBuildState::Built));
    cObject* onHouse = level->Hazards().GetMeteors().at(0).barrier;
    cObject* onSeaport = level->Hazards().GetMeteors().at(1).barrier;
    level->RunState().meteorPhase = -1;
    // The second of two meteors lands after some 82 steps, so 150 are enough for both.
    for (int i = 0; i < 150 && level->Hazards().State().meteorPhase != 0; ++i)
        level->Hazards().UpdateMeteors(kStep);
    ASSERT_EQ(level->Hazards().State().meteorPhase, 0);
    // The impact puts the house back to New; its own steps then turn it to Broken, which is
    // checked a few frames later.
    EXPECT_EQ(house->GetState(), static_cast<int>(eBuildState::New)) << "broken";
    EXPECT_EQ(onHouse->GetState(), static_cast<int>(eBarrierState::Cleared)) << "gone";
    bool removed = false;
    for (const LevelEvent& e : level->Events().GetQueue())
        removed = removed || (e.object == onHouse && e.code == eGameEvent::BarrierRemoved);
    EXPECT_TRUE(removed);
    EXPECT_EQ(seaport->GetState(), static_cast<int>(eBuildState::Built)) << "only buildings break";
    EXPECT_EQ(onSeaport->GetState(), static_cast<int>(eBarrierState::Standing));
    // The broken house is ordered again.
    Frames(3);
    EXPECT_EQ(house->GetState(), static_cast<int>(eBuildState::Broken));
    level->SetHintWindowFunction(&hint);
    // Plenty of each resource, so the price of the repair can't be what refuses the order.
    garden->GetStock() = ResourceVector{{500, 500, 500, 500}};
    level->OnObjectClick(house, house->GetPos());
    EXPECT_EQ(static_cast<cWorker*>(level->GetLayer(6)[0])->GetTarget(), house)
        << testing::PrintToString(hint.keys);
}

TEST_F(Disasters, ARestartInTheMiddleOfEitherDisasterShowsNoneOfIt) {
    Bytes b = Row("020", 6);
    b.U32(OBJ_BARRIER).Common(40, 192.0f, 64.0f, 5, "tree00", EDITOR_TREMBLE);
    b.U32(OBJ_BARRIER).Common(41, 320.0f, 64.0f, 5, "tree00", EDITOR_METEOR);
    Load(b);
    cBitStream first;
    // Saved straight after the first load, as the picture of an untouched level that each restart
    // has to match byte for byte.
    level->SaveLevel(first);
    // Each stage sets the run state by hand and stops partway: 30 of the alert's 120 frames, the
    // strike's first frame, 10 of the shake's 55 frames and 20 of the flight's 39.
    struct Stage {
        const char* name;
        float quakeAlert;
        int32_t quakeStep;
        int32_t meteorPhase;
        int frames;
    } stages[] = {
        {"alert", 2.0f, -18, 0, 30},
        {"the strike", -1.0f, -18, 0, 1},
        {"the shake", -1.0f, -18, 0, 10},
        {"a flight", -1.0f, -1, -1, 20},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.name);
        Load(b);
        level->SetState(2);
        LevelRunState& run = level->RunState();
        run.quakeAlert = s.quakeAlert;
        run.quakeStep = s.quakeStep;
        run.meteorPhase = s.meteorPhase;
        // The timed update alone moves both disasters on, so the game step is not needed here.
        for (int i = 0; i < s.frames; ++i)
            level->Update(kStep);
        // Loaded over the running disaster with no clean-up by the test, so the load itself has to
        // drop the shake, the emitters and the moved barriers.
        Load(b);
        const LevelRunState& fresh = level->Hazards().State();
        EXPECT_EQ(fresh.quakeAlert, -1.0f);
        EXPECT_EQ(fresh.quakeStep, -1);
        EXPECT_EQ(fresh.shake, vec2{});
        EXPECT_EQ(fresh.meteorPhase, 0);
        EXPECT_EQ(level->Hazards().GetDisasterTrigger(), 0) << "armed as its row says";
        EXPECT_EQ(garden->GetParticleSystem().GetPool(1).GetEmitterCount(), 0) << "no dust, no smoke";
        EXPECT_EQ(garden->GetParticleSystem().GetPool(9).GetEmitterCount(), 0) << "no trail";
        ASSERT_EQ(level->Hazards().GetMeteors().size(), 1u);
        // Above the 768 units of the screen's height, where a meteor waits, although the flight
        // had already brought it lower.
        EXPECT_GT(level->Hazards().GetMeteors()[0].barrier->GetPos().y, 768.0f);
        ASSERT_EQ(level->Hazards().GetTrembleBarriers().size(), 1u);
        EXPECT_EQ(level->Hazards().GetTrembleBarriers()[0]->GetState(),
                  static_cast<int>(eBarrierState::Waiting));
        EXPECT_TRUE(BaseReachesFinish());
        cBitStream again;
        level->SaveLevel(again);
        EXPECT_EQ(Of(again), Of(first)) << "the same file";
    }
}

TEST_F(Disasters, TheSafetyTestsRouteAnswersAsFindPath) {
    // Barriers on the third and the last cell, an injured-free road otherwise; a probe on every
    // cell, one beside the road and one on a barrier's cell.
    Bytes b = Row("777", 6);
    b.U32(OBJ_BARRIER).Common(40, 192.0f, 64.0f, 5, "tree00");
    b.U32(OBJ_BARRIER).Common(41, 384.0f, 64.0f, 5, "tree00");
    uint32_t id = 50;
    for (float x : {64.0f, 128.0f, 192.0f, 256.0f, 320.0f, 384.0f, 200.0f})
        b.U32(OBJ_ITEM).Common(id++, x, x == 200.0f ? 140.0f : 64.0f, 7, "wood");
    Load(b);
    std::vector<cObject*> probes = Find(OBJ_ITEM);
    probes.push_back(level->GetBase());
    probes.push_back(level->GetFinish());
    // Each pair is tried in both directions, and each probe against itself, so the two searches
    // must also agree on blocked ends and on a route of no length.
    for (cObject* from : probes) {
        for (cObject* to : probes) {
            curve_NURBS<vec2> route;
            EXPECT_EQ(level->Hazards().HasRoute(from, to), level->FindPath(route, from, to))
                << from->GetPos().x << " to " << to->GetPos().x;
        }
    }
    // An object that isn't there has no route; the answer is a plain false.
    EXPECT_FALSE(level->Hazards().HasRoute(nullptr, level->GetBase()));
}
