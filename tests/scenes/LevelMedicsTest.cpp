// The level's medic side on the real classes: the order for an injured person and its refusals,
// the choice of medics by their own routes, the recall of a trapped medic, the long hover's
// availability, and events 12 and 13 (the cure, the way back, the healed worker's return).

#include "tests/scenes/LevelSupport.h"

#include "world/Build.h"
#include "world/Medic.h"
#include "world/Worker.h"

#include <gtest/gtest.h>

namespace {

// Road cells at x 64, 128, 192, 256 (y 64): the base and the hospital by the first, an injured
// worker by the last (its own cell); a tree on the second cell when asked.
class Medics : public Level {
protected:
    void SetUp() override {
        Level::SetUp();
        SolidAtlas(u"bar00", u"tree00", 40, 40);
        level->SetHintWindowFunction(&hint);
    }
    struct Setup {
        bool hospital = true;
        bool ready = true;
        bool tree = false;
        // Medics: kind and x (each stands by the road cell nearest to its x); null ends.
        const char* kinds[5] = {"in_base", nullptr, nullptr, nullptr, nullptr};
        float xs[4] = {64.0f, 0.0f, 0.0f, 0.0f};
        void Medics(std::initializer_list<const char*> k, std::initializer_list<float> x) {
            size_t i = 0;
            for (const char* kind : k)
                kinds[i++] = kind;
            kinds[i] = nullptr;
            i = 0;
            for (float v : x)
                xs[i++] = v;
        }
        const char* item = "worker";
        int hidden = 0; // hidden workers
    };
    void LoadMedics(const Setup& s) {
        Bytes b = Header("777");
        Road(b, {64.0f, 128.0f, 192.0f, 256.0f});
        b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
        b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
        if (s.hospital)
            b.U32(OBJ_HOSPITAL)
                .Common(23, 64.0f, 110.0f, 5, "hospital00", s.ready ? uint32_t{EDITOR_READY} : 0u);
        if (s.tree)
            b.U32(OBJ_BARRIER).Common(31, k128, k64, 5, "tree00");
        uint32_t id = 50;
        for (size_t i = 0; s.kinds[i] != nullptr; ++i)
            b.U32(OBJ_MEDIC).Common(id++, s.xs[i], 100.0f, 6, s.kinds[i]);
        for (int i = 0; i < s.hidden; ++i)
            b.U32(OBJ_WORKER).Common(id++, k64, k32, 6, "hidden");
        b.U32(OBJ_MEDIC_ITEM).Common(id++, 256.0f, 100.0f, 6, s.item);
        Load(b);
        garden->GetStock() = ResourceVector{{0, 0, 100, 0}};
        if (cObject* h = Hospital())
            h->Update(); // a ready hospital stands from its first step
        level->SetState(2);
    }
    cObject* Hospital() {
        std::vector<cObject*> found;
        level->FindObjects(found, OBJ_HOSPITAL, -1);
        return found.empty() ? nullptr : found.front();
    }
    std::vector<cMedic*> MedicsOf() {
        std::vector<cObject*> found;
        level->FindObjects(found, OBJ_MEDIC, 6);
        std::vector<cMedic*> out;
        for (cObject* o : found)
            out.push_back(static_cast<cMedic*>(o));
        return out;
    }
    cMedicItem* Item() {
        std::vector<cObject*> found;
        level->FindObjects(found, OBJ_MEDIC_ITEM, 6);
        return found.empty() ? nullptr : static_cast<cMedicItem*>(found.front());
    }
    int32_t Money() { return garden->GetStock()[ResourceVector::Money]; }

    cRecordingHint hint;
};

} // namespace

TEST_F(Medics, OrderForAnInjuredPersonAndItsRefusals) {
    struct Row {
        const char* name;
        Setup setup;
        int32_t money;
        std::vector<std::string> keys;
        int sent; // index of the medic sent, -1 none
    };
    Setup none;
    none.hospital = false;
    Setup broken;
    broken.ready = false;
    Setup trapped;
    trapped.Medics({"in_barrier"}, {64.0f});
    Setup blocked;
    blocked.tree = true;
    Setup cutOff;
    cutOff.tree = true;
    cutOff.Medics({"in_base", "in_base"}, {64.0f, 192.0f});
    const Row rows[] = {
        {"no hospital", none, 100, {}, -1},
        {"hospital not built", broken, 100, {"NeedHospital"}, -1},
        {"69 money", Setup{}, 69, {}, -1}, // the price hint, not a key
        {"no medic at home", trapped, 100, {"NeedMoreMedics"}, -1},
        {"route blocked", blocked, 100, {"PathIsBlocked"}, -1},
        {"first medic cut off", cutOff, 100, {}, 1},
        {"sent", Setup{}, 100, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cRecordingLog log;
        hint.Forget();
        LoadMedics(row.setup);
        garden->GetStock()[ResourceVector::Money] = row.money;
        cMedicItem* item = Item();
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(level->OnMedicHitTest(item, item->GetPos()));
        EXPECT_EQ(hint.keys, row.keys);
        // Every refusal says why beside the person, but for a level without a hospital (a fault
        // of the level, logged).
        EXPECT_EQ(hint.texts.size(), row.sent < 0 && row.setup.hospital ? 1u : 0u);
        if (!hint.texts.empty()) {
            EXPECT_EQ(hint.objects.front(), item);
        }
        EXPECT_EQ(Reported(log, u"cLevelWidget", u"OnMedicHitTest.Hospital not found on level: 777"),
                  !row.setup.hospital);
        const std::vector<cMedic*> medics = MedicsOf();
        for (size_t i = 0; i < medics.size(); ++i) {
            const bool sent = static_cast<int>(i) == row.sent;
            EXPECT_EQ(medics[i]->GetJob() == cMedic::Walking, sent) << i;
            if (sent) {
                EXPECT_EQ(medics[i]->GetTarget(), item);
            }
        }
        EXPECT_EQ(Money(), row.sent >= 0 ? row.money - 70 : row.money);
        EXPECT_EQ(item->IsBusy(), row.sent >= 0);
        level->Clear();
    }
}

TEST_F(Medics, OrderingKeepsTheReachableNearestFirstAndDropsTheTrapped) {
    Setup s;
    s.Medics({"in_base", "in_base", "in_base", "in_barrier"}, {64.0f, 192.0f, 128.0f, 192.0f});
    LoadMedics(s);
    std::vector<cMedic*> medics = MedicsOf();
    std::vector<cObject*> list(medics.begin(), medics.end());
    ASSERT_TRUE(level->OrderMedicsByPath(list, Item()));
    // Each by its own route, shortest first; the trapped one is dropped.
    EXPECT_EQ(list, (std::vector<cObject*>{medics[1], medics[2], medics[0]}));
    list = {medics[1]};
    EXPECT_FALSE(level->OrderMedicsByPath(list, Hospital())) << "only an injured person is a target";
}

TEST_F(Medics, RecallFreesATrappedMedicOnceARoadJoinsItToTheHospital) {
    Setup s;
    s.tree = true;
    s.Medics({"in_barrier"}, {192.0f}); // behind the tree
    LoadMedics(s);
    cMedic* medic = MedicsOf()[0];
    level->RecallIdleUnits();
    EXPECT_EQ(medic->GetJob(), cMedic::Trapped);
    cObject* tree = level->GetLayer(5)[1];
    ASSERT_TRUE(tree->IsKindOf(OBJ_BARRIER));
    level->SafeDelete(tree);
    level->OnObjectEvent(tree, 1, 0);
    EXPECT_EQ(medic->GetJob(), cMedic::Walking);
    EXPECT_EQ(medic->GetTarget(), Hospital());
    size_t saved = 0;
    for (const LevelEvent& e : level->Events().GetQueue())
        saved += e.object == medic && e.code == eGameEvent::GoalProgress && e.argument == 2 ? 1 : 0;
    EXPECT_EQ(saved, 1u);
}

TEST_F(Medics, LongHoverNeedsAStandingHospitalARouteAndThePrice) {
    struct Row {
        const char* name;
        Setup setup;
        int32_t money;
        int available;
    };
    Setup none;
    none.hospital = false;
    Setup broken;
    broken.ready = false;
    Setup blocked;
    blocked.tree = true;
    const Row rows[] = {{"ready", Setup{}, 100, 0},
                        {"no hospital", none, 100, 1},
                        {"not built", broken, 100, 1},
                        {"blocked", blocked, 100, 1},
                        {"69 money", Setup{}, 69, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoadMedics(row.setup);
        garden->GetStock()[ResourceVector::Money] = row.money;
        level->OnHoverLong(Item());
        EXPECT_EQ(Item()->IsAvailable(), row.available);
        level->Clear();
    }
}

TEST_F(Medics, ArrivalsCureAndBringTheHealedHome) {
    struct Row {
        const char* item;
        int hidden;
    };
    for (const Row& row : {Row{"person", 0}, Row{"worker", 1}, Row{"worker", 0}}) {
        SCOPED_TRACE(std::string(row.item) + " hidden " + std::to_string(row.hidden));
        Setup s;
        s.item = row.item;
        s.hidden = row.hidden;
        LoadMedics(s);
        cMedic* medic = MedicsOf()[0];
        cMedicItem* item = Item();
        ASSERT_TRUE(level->OnMedicHitTest(item, item->GetPos()));
        ASSERT_EQ(medic->GetTarget(), item);
        // 12 at the item: the person walks to safety, the medic back to the hospital.
        level->OnObjectEvent(medic, 12, 0);
        EXPECT_EQ(item->GetJob(), cMedicItem::Walking);
        EXPECT_EQ(medic->GetJob(), cMedic::Walking);
        EXPECT_EQ(medic->GetTarget(), Hospital());
        // 12 at the hospital: home.
        level->OnObjectEvent(medic, 12, 0);
        EXPECT_EQ(medic->GetJob(), cMedic::AtHome);

        // 13: the healed one counts, and a healed worker's hidden stand-in rejoins the crew.
        level->OnObjectEvent(item, 13, 0);
        std::vector<cObject*> saved;
        for (const LevelEvent& e : level->Events().GetQueue())
            if (e.code == eGameEvent::GoalProgress && e.argument == 2)
                saved.push_back(e.object);
        std::vector<cObject*> workers;
        level->FindObjects(workers, OBJ_WORKER, 6);
        if (row.hidden > 0) {
            ASSERT_EQ(saved.size(), 2u);
            EXPECT_EQ(saved[1], workers[0]);
            EXPECT_EQ(static_cast<cWorker*>(workers[0])->GetJob(), cWorker::AtBase);
        } else {
            ASSERT_EQ(saved.size(), 1u);
        }
        EXPECT_EQ(saved[0], item);
        level->Clear();
    }
}

TEST_F(Medics, AMedicHealsAnInjuredWorkerStepsBackInAndTheWorkerWalksHome) {
    Setup s;
    s.hidden = 1;
    LoadMedics(s);
    cMedic* medic = MedicsOf()[0];
    cMedicItem* item = Item();
    ASSERT_TRUE(level->OnMedicHitTest(item, item->GetPos()));
    bool worked = false;
    int steps = 0;
    while ((item->GetJob() != cMedicItem::Gone || !medic->IsAtBase()) && steps < 3000) {
        level->TickGame();
        worked = worked || medic->GetJob() == cMedic::Working;
        ++steps;
    }
    EXPECT_TRUE(worked);
    EXPECT_EQ(item->GetJob(), cMedicItem::Gone);
    EXPECT_TRUE(medic->IsAtBase());
    EXPECT_EQ(item->GetHealed(), 9.0f);
    EXPECT_GT(steps, 271); // the 9 s of healing and both walks
    std::vector<cObject*> workers;
    level->FindObjects(workers, OBJ_WORKER, 6);
    ASSERT_EQ(workers.size(), 1u);
    EXPECT_EQ(static_cast<cWorker*>(workers[0])->GetJob(), cWorker::AtBase) << "back in the crew";
}
