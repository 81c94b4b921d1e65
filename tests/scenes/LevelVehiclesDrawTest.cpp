// The vehicles in the level's picture on a real offscreen device, read back as pixels: at work
// height over a person the helicopter is drawn 40 units above its ground point with the fast
// rotor 10 above its body; hovered down to the person, on the ground point itself; not yet
// arrived, not at all. What a vehicle can fetch now shows its mark above it.

#include "tests/scenes/LevelSupport.h"

#include "world/Boat.h"
#include "world/Helicopter.h"

#include <gtest/gtest.h>

namespace {

// 4 design units to a pixel.
constexpr int kWidth = 256, kHeight = 192;
const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBack{0x20, 0x20, 0x20, 255};

class VehicleDraw : public Level {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        device.Open(kWidth, kHeight);
        SolidAtlas(u"helicopter", u"base", 640, 40, 16, {kRed}); // 40 x 40 at every heading
        SolidAtlas(u"screw", u"run", 80, 20, 4, {kBlue});        // 20 x 20
        MakeScene();
    }
    void TearDown() override {
        level->Clear();
        level = nullptr;
        device.Close();
        Level::TearDown();
    }
    void Frame() {
        device.Begin();
        level->Render();
        device.End();
    }
    Rgba At(float x, float y) const { return device.Pixel(static_cast<int>(x / 4), static_cast<int>(y / 4)); }
    static void ExpectNear(const Rgba& got, const Rgba& want, const char* what) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 3) << what << ", channel " << c;
    }

    WorldDevice device;
};

} // namespace

TEST_F(VehicleDraw, ItHoversDownOverAPersonOnARoof) {
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
    b.U32(OBJ_HELIPORT).Common(21, k192, k32, 9, "heliport");
    b.U32(OBJ_HELICOPTER).Common(30, 600.0f, 400.0f, 8, "helicopter");
    b.U32(OBJ_HELICOPTER_ITEM).Common(40, 600.0f, 400.0f, 4, "person");
    Load(b);
    std::vector<cObject*> found;
    level->FindObjects(found, OBJ_HELICOPTER, -1);
    auto* heli = static_cast<cHelicopter*>(found.front());
    level->FindObjects(found, OBJ_HELICOPTER_ITEM, -1);
    cObject* person = found.front();

    Frame();
    ExpectNear(At(600, 400), kBack, "not yet arrived: nothing");

    // Parked where the person stands, then sent: take-off to 40 and a flight of no length.
    heli->SetJob(cHelicopter::Parked);
    heli->SetPos(person->GetPos());
    heli->SetTarget(person);
    while (heli->GetJob() != cHelicopter::AtTarget)
        heli->Update();
    heli->SetHeight(40.0f);
    Frame();
    ExpectNear(At(585, 430), kRed, "the body 40 up");
    ExpectNear(At(600, 450), kBlue, "the fast rotor 10 above the body");
    ExpectNear(At(585, 390), kBack, "nothing below the body at work height");

    for (int i = 0; i < 60; ++i) {
        person->Update();
        heli->Update();
    }
    ASSERT_EQ(heli->GetHeight(), 0.0f);
    Frame();
    ExpectNear(At(585, 390), kRed, "the body on the person");
    ExpectNear(At(600, 410), kBlue, "the rotor just above it");
    ExpectNear(At(585, 430), kBack, "nothing left up high");
}

TEST_F(VehicleDraw, AReadyTargetShowsItsMarkAboveIt) {
    SolidAtlas(u"decor00", u"fire_tree", 40, 40, 1, {kRed});
    SolidAtlas(u"icon00", u"fire", 40, 20, 1, {kBlue}); // 40 x 20
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
    b.U32(OBJ_HELICOPTER_ITEM).Common(40, 600.0f, 400.0f, 4, "fire_tree");
    Load(b);
    std::vector<cObject*> found;
    level->FindObjects(found, OBJ_HELICOPTER_ITEM, -1);
    auto* tree = static_cast<cHelicopterItem*>(found.front());
    Frame();
    ExpectNear(At(600, 400), kRed, "the tree");
    ExpectNear(At(600, 430), kBack, "no mark while the helicopter cannot fetch it");
    tree->SetReady(true);
    Frame();
    ExpectNear(At(600, 430), kBlue, "the mark above the tree");
    tree->SetBusy(true);
    Frame();
    ExpectNear(At(600, 430), kBack, "none once it has been sent for");
}

TEST_F(VehicleDraw, APersonInTheWaterCallsOutAboveItself) {
    SolidAtlas(u"icon00", u"exclamation", 40, 20, 1, {kBlue}); // 40 x 20
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
    b.U32(OBJ_BOAT_ITEM).Common(40, 600.0f, 400.0f, 4, "person");
    Load(b);
    std::vector<cObject*> found;
    level->FindObjects(found, OBJ_BOAT_ITEM, -1);
    auto* person = static_cast<cBoatItem*>(found.front());
    person->SetReady(true);
    Frame();
    ExpectNear(At(600, 410), kBlue, "the mark above the person");
    ExpectNear(At(600, 390), kBack, "nothing below the person");
}
