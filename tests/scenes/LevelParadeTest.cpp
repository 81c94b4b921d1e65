// The finish parade: it starts in the first step of the won level with the crew home, with the
// two fireworks over the centre, one running worker per crew member a second apart, and a man
// or a woman from every house, burger bar and sawmill walking to its road cell; a key pressed
// before that step skips it.

#include "tests/scenes/LevelSupport.h"

#include "world/FinishMan.h"
#include "world/Road.h"

#include "app/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class cParadeLevel : public cProbeLevel {
public:
    struct Emitter {
        vec2 point;
        float spread;
        int count;
        float interval;
        int soundEvery;
    };
    void AddFireworkEmitter(const vec2& point, float spread, int count, float interval,
                            int soundEvery) override {
        emitters.push_back({point, spread, count, interval, soundEvery});
    }
    std::vector<Emitter> emitters;
};

// Road cells at x 64, 128, 192 (y 64): the base by the first, the finish by the last, three
// workers at the base; three houses, a burger bar, a sawmill and a hospital (which sends nobody)
// below the road.
class Parade : public Level {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        parade = new cParadeLevel;
        MakeScene(parade);
        Bytes b = Header("777");
        Road(b);
        b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
        b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
        for (uint32_t i = 0; i < 3; ++i)
            b.U32(OBJ_WORKER).Common(30 + i, k64, k32, 6, "in_base");
        const char* kinds[] = {"house00", "burger00", "house00", "sawmill00", "house00", "house01"};
        for (uint32_t i = 0; i < 6; ++i)
            b.U32(OBJ_BUILD).Common(40 + i, 60.0f + 30.0f * static_cast<float>(i), 150.0f, 5, kinds[i]);
        Load(b);
        level->SetState(2);
        level->SetState(3);
    }
    void TearDown() override {
        RandomTestReleaseSeed();
        Level::TearDown();
    }
    std::vector<cFinishMan*> Walkers() const {
        std::vector<cFinishMan*> out;
        for (cObject* o : level->GetLayer(6))
            if (auto* m = dynamic_cast<cFinishMan*>(o))
                out.push_back(m);
        return out;
    }

    cParadeLevel* parade = nullptr;
};

TEST_F(Parade, StartsInTheFirstIdleStepWithItsFireworksAndWorkers) {
    ASSERT_EQ(level->Run().GetFinishTimer(), 0.0f);
    level->TickGame();
    ASSERT_EQ(parade->emitters.size(), 2u);
    const int counts[] = {200, 400};
    const float intervals[] = {0.4f, 0.2f};
    for (size_t i = 0; i < 2; ++i) {
        const cParadeLevel::Emitter& e = parade->emitters[i];
        EXPECT_EQ(e.point, (vec2{512, 384}));
        EXPECT_EQ(e.spread, 384.0f);
        EXPECT_EQ(e.count, counts[i]);
        EXPECT_EQ(e.interval, intervals[i]);
        EXPECT_EQ(e.soundEvery, 2);
    }
    std::vector<float> delays;
    for (const cFinishMan* m : Walkers())
        if (m->IsWorker())
            delays.push_back(m->GetDelay());
    EXPECT_EQ(delays, (std::vector<float>{0.0f, 1.0f, 2.0f}));
    EXPECT_EQ(Walkers().size(), 8u) << "three workers and five from the buildings";

    // Later steps start nothing more.
    for (int i = 0; i < 5; ++i)
        level->TickGame();
    EXPECT_EQ(parade->emitters.size(), 2u);
    EXPECT_EQ(Walkers().size(), 8u);
}

TEST_F(Parade, BuildingsSendTheirWalkersToTheirRoadCells) {
    const uint32_t seed = 12345;
    RandomTestFixSeed(seed);
    cLevelRun::StartParade(*level);
    // Every walker made plays its empty look, which draws its idle countdown: the three workers
    // first, then after each house's own draw its walker.
    uint32_t copy = seed;
    for (int i = 0; i < 3; ++i)
        RandomIntFrom(copy, 0, 32767);
    std::vector<std::string> expected;
    for (const char* kind : {"house00", "burger00", "house00", "sawmill00", "house00"}) {
        if (std::string(kind) == "house00")
            expected.push_back(RandomIntFrom(copy, 0, 32767) % 101 > 50 ? "man" : "woman");
        else
            expected.push_back(std::string(kind) == "burger00" ? "woman" : "man");
        RandomIntFrom(copy, 0, 32767);
    }
    ASSERT_FALSE(expected[0] == expected[2] && expected[2] == expected[4])
        << "a seed that sends both from houses";
    std::vector<std::string> kinds;
    std::vector<cFinishMan*> walkers;
    for (cFinishMan* m : Walkers())
        if (!m->IsWorker()) {
            kinds.push_back(m->GetKind().ToUtf8());
            walkers.push_back(m);
        }
    EXPECT_EQ(kinds, expected);
    ASSERT_EQ(walkers.size(), 5u);
    const cRoad* road = level->GetRoad();
    for (size_t i = 0; i < walkers.size(); ++i) {
        const curve_NURBS<vec2>& r = walkers[i]->GetRoute();
        ASSERT_EQ(r.GetPointCount(), 2);
        const vec2 from{60.0f + 30.0f * static_cast<float>(i), 150.0f};
        EXPECT_EQ(r.GetPoint(0), from);
        EXPECT_EQ(r.GetParameter(0), 0.0f);
        EXPECT_EQ(r.GetPoint(1), road->GetCellCentre(road->NearestCell(from)));
        EXPECT_EQ(r.GetParameter(1), 1.3f);
        EXPECT_EQ(walkers[i]->GetDelay(), 0.0f);
    }
}

TEST_F(Parade, ParadeWorkersLeaveTheBaseASecondApart) {
    level->TickGame();
    auto waiting = [&] {
        int n = 0;
        for (const cFinishMan* m : Walkers())
            n += m->IsWorker() && m->GetDelay() > 0.0f ? 1 : 0;
        return n;
    };
    EXPECT_EQ(waiting(), 2);
    for (int i = 0; i < 31; ++i)
        level->TickGame();
    EXPECT_EQ(waiting(), 1);
    for (int i = 0; i < 30; ++i)
        level->TickGame();
    EXPECT_EQ(waiting(), 0);
}

TEST_F(Parade, AKeyBeforeTheFirstIdleStepSkipsIt) {
    level->OnEvent(oxa::seKeyDown, 'A');
    level->TickGame();
    EXPECT_TRUE(parade->emitters.empty());
    EXPECT_TRUE(Walkers().empty());
    EXPECT_FALSE(level->Run().IsFinishPending()) << "the window opens at once";
}

} // namespace
