// The factory's rows for the crew, the barriers, the buildings, the evacuees, the parade and the medics: each
// mask makes its own class at the end of layer 9 with the scene as its host; a worker's kind then moves it to
// layer 6.

#include "scenes/BaseWidget.h"

#include "world/Barrier.h"
#include "world/Build.h"
#include "world/FinishMan.h"
#include "world/Helicopter.h"
#include "world/Medic.h"
#include "world/Person.h"
#include "world/Worker.h"

#include "game/Garden.h"

#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

namespace {

class Scene : public cBaseWidget {
public:
    Scene() : cBaseWidget(cString(u"units")) {}
};

template <typename T> bool Is(cObject* o) {
    return dynamic_cast<T*>(o) != nullptr;
}

class UnitFactory : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        garden = new cGarden;
        scene = new Scene; // the application core owns and deletes the scene
    }
    void TearDown() override {
        scene->Clear();
        delete garden;
        GameFixture::TearDown();
    }
    cGarden* garden = nullptr;
    Scene* scene = nullptr;
};

} // namespace

TEST_F(UnitFactory, EachMaskMakesItsOwnClass) {
    struct Row {
        uint32_t mask;
        bool (*is)(cObject*);
    };
    for (const Row& r :
         {Row{0x2, Is<cWorker>}, Row{0x4, Is<cBarrier>}, Row{0x8, Is<cBuild>}, Row{0x40, Is<cBase>},
          Row{0x100, Is<cBarrierDyn>}, Row{0x800, Is<cHeliport>}, Row{0x20000, Is<cSeaport>},
          Row{0x200000, Is<cTunnelBuild>}, Row{0x1000000, Is<cHospital>}, Row{0x2000, Is<cPerson>},
          Row{0x400000, Is<cFinishMan>}, Row{0x800000, Is<cMedic>}, Row{0x2000000, Is<cMedicItem>},
          Row{0x400, Is<cHelicopter>}, Row{0x1000, Is<cHelicopterItem>}}) {
        cObject* o = scene->CreateObject(r.mask);
        ASSERT_NE(o, nullptr) << std::hex << r.mask;
        EXPECT_TRUE(r.is(o)) << std::hex << r.mask;
        EXPECT_EQ(o->GetTypeMask(), r.mask);
        EXPECT_EQ(o->GetHost(), scene);
        EXPECT_EQ(scene->GetLayer(9).back(), o);
    }
    EXPECT_EQ(scene->CreateObject(0x808), nullptr); // a building and a heliport at once: no class

    cObject* worker = scene->CreateObject(0x2);
    worker->SetKind(cString(u"in_base"));
    EXPECT_EQ(worker->GetLayer(), 6);
    EXPECT_EQ(scene->GetLayer(6).back(), worker);
}
