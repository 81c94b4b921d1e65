// The neutral game host: without one installed, objects step, work and finish as usual while
// nothing is drawn, emitted or paid for; installing a host again routes to it.

#include "world/Build.h"

#include "tests/world/WorldSupport.h"

#include <gtest/gtest.h>

namespace {

// Puts a building on the fixture's host, takes the host away, then steps, works and draws the
// building against the neutral one. The fixture's host then returns and the same building is drawn
// again, so the two vertex counts can be compared.
constexpr float kStep = 1.0f / 30.0f;

class NeutralGameHost : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Atlas(u"build00", 1024, 256);
        Area(u"house00_br", 0, 0, 1024, 128, 8, 1, 10.0f);
        Area(u"house00", 0, 128, 512, 128, 4, 1, 10.0f);
        host.levelState = 2;
    }
    void TearDown() override {
        // The installed host is global state, so the fixture's own goes back in before the base
        // teardown, even after a test that ended with none installed.
        SetGameHost(garden);
        WorldFixture::TearDown();
    }
};

TEST_F(NeutralGameHost, ABuildingIsFinishedWithoutAHostAndDrawsOnlyThroughOne) {
    cBuild* b = host.Add<cBuild>();
    b->SetPos({300, 200});
    b->SetKind(cString(u"house00"));
    SetGameHost(nullptr);

    cGameHost& neutral = GameHost();
    EXPECT_NE(&neutral, static_cast<cGameHost*>(garden));
    EXPECT_EQ(neutral.GetSpriteBatch(), nullptr);
    EXPECT_EQ(neutral.GetParticles(), nullptr);
    EXPECT_EQ(neutral.GetUnitSprites(), nullptr);
    EXPECT_TRUE(neutral.GetSpriteInfo(cString(u"build00"), cString(u"house00")).IsEmpty());
    EXPECT_EQ(neutral.GetStock(), ResourceVector{});
    EXPECT_FALSE(neutral.HasResources(ResourceVector{})) << "no player: nothing is covered";
    EXPECT_FALSE(neutral.SpendResources(ResourceVector{}));

    b->Update();
    EXPECT_TRUE(b->IsState(eBuildState::Broken));
    int steps = 0;
    while (b->GetWorkDone() < b->GetWorkAmount() && steps < 10000) {
        b->Work(kStep);
        ++steps;
    }
    // The loop fills the work amount, and one more Update follows before Built is expected. If
    // work never grew, the limit of 10000 would end the loop and this check would fail.
    b->Update();
    EXPECT_TRUE(b->IsState(eBuildState::Built)) << "finished in its own step, with no host to tell";
    b->ProductionTick();
    ResetBatch();
    b->Draw();
    EXPECT_EQ(VertexCount(), 0) << "no host, no batch";

    SetGameHost(garden);
    EXPECT_EQ(&GameHost(), static_cast<cGameHost*>(garden));
    ResetBatch();
    b->Draw();
    EXPECT_GT(VertexCount(), 0);
}

} // namespace
