// The seven chains of lessons, one namespace per chain, each lesson with its target, text,
// delay, click and flips, its start and completion rules and its successor.

#include "scenes/tutorial/Train.h"

#include "scenes/LevelWidget.h"

#include "world/Barrier.h"
#include "world/Boat.h"
#include "world/Build.h"
#include "world/GameHost.h"
#include "world/Helicopter.h"
#include "world/Item.h"
#include "world/Medic.h"
#include "world/Resources.h"
#include "world/Unit.h"
#include "world/Worker.h"

#include <vector>

namespace {

constexpr int kBuilt = static_cast<int>(eBuildState::Built);
// FindObjects takes this to search one layer, where FindTrainTarget passes -1 for all of them.
constexpr int kUnitLayer = 6;

// A successor is built only when Next is called, so its constructor looks for a target in the
// level as it stands at the handover, not at the level's start.
template <typename T> std::unique_ptr<cTrain> Make(cLevelWidget& scene) {
    return std::make_unique<T>(scene);
}

// The target's unit job (a worker's, a medic item's); -1 for a target that is no unit.
int32_t JobOf(const cObject* target) {
    // A dynamic_cast of null gives null, so a null target also ends at -1.
    if (const auto* unit = dynamic_cast<const cUnit*>(target))
        return unit->GetJob();
    if (const auto* item = dynamic_cast<const cMedicItem*>(target))
        return item->GetJob();
    return -1;
}

// A lesson that the player acknowledges and that nothing else completes.
class cClickLesson : public cTrain {
protected:
    // With the click flag set, the base IsComplete answers false, which leaves Acknowledge as the
    // way to Done unless a lesson overrides it. The delay is the default one.
    cClickLesson(cLevelWidget& scene, const char16_t* textKey) : cTrain(scene, textKey) { SetNeedsClick(); }
};

} // namespace

namespace train0 {

// Within a chain each class is defined before the one whose Next makes it, so the lessons run from
// the bottom of the namespace to the top. This one is the last of its chain: the inherited Next
// answers null and Step marks the chain ended.
class cBuildHouse final : public cTrain {
public:
    explicit cBuildHouse(cLevelWidget& scene) : cTrain(scene, u"TrainBuildHouse") {
        TargetObject(OBJ_BUILD, u"house00");
        // The flips replace the default value and are handed on to the balloon as they are.
        SetFlips(0x0C);
    }
    bool IsComplete() override { return TargetInState(kBuilt); }
};

class cLevelTime final : public cClickLesson {
public:
    explicit cLevelTime(cLevelWidget& scene) : cClickLesson(scene, u"TrainLevelTime") {
        // No object is set, so Aim falls through to the control and takes the centre of its
        // rectangle.
        TargetControl(u"time");
    }
    std::unique_ptr<cTrain> Next() override { return Make<cBuildHouse>(Scene()); }
};

class cPanelTask final : public cClickLesson {
public:
    explicit cPanelTask(cLevelWidget& scene) : cClickLesson(scene, u"TrainPanelTask") {
        TargetControl(u"task_frame00");
    }
    std::unique_ptr<cTrain> Next() override { return Make<cLevelTime>(Scene()); }
};

class cBuildBurger final : public cTrain {
public:
    explicit cBuildBurger(cLevelWidget& scene) : cTrain(scene, u"TrainBuildBurger") {
        TargetObject(OBJ_BUILD, u"burger00");
    }
    bool IsComplete() override { return TargetInState(kBuilt); }
    std::unique_ptr<cTrain> Next() override { return Make<cPanelTask>(Scene()); }
};

class cSaveWorker final : public cTrain {
public:
    explicit cSaveWorker(cLevelWidget& scene) : cTrain(scene, u"TrainSaveWorker") {
        TargetObject(OBJ_WORKER, u"in_barrier");
    }
    // Completion follows the worker's job, not its state: the lesson is over as soon as the job is
    // no longer Trapped, or when the worker has left play.
    bool IsComplete() override {
        const cObject* target = GetTargetObject();
        return target == nullptr || JobOf(target) != cWorker::Trapped;
    }
    std::unique_ptr<cTrain> Next() override { return Make<cBuildBurger>(Scene()); }
};

class cBarTree final : public cTrain {
public:
    explicit cBarTree(cLevelWidget& scene) : cTrain(scene, u"TrainBarTree") {
        TargetObject(OBJ_BARRIER, u"tree00");
    }
    // Step asks this again each time once the delay is over, so the lesson waits without a balloon
    // while the stock is short: 9 food holds it back, 10 starts it. The tree was chosen at
    // construction; if it has left play by then, Aim fails and the chain stops here.
    bool CanStart() override { return GameHost().GetStock()[ResourceVector::Food] >= 10; }
    bool IsComplete() override { return TargetInState(static_cast<int>(eBarrierState::Cleared)); }
    std::unique_ptr<cTrain> Next() override { return Make<cSaveWorker>(Scene()); }
};

class cTakeFood final : public cTrain {
public:
    // The longer delay of 1.0 gives about 30 steps before the first balloon, against about 18 for
    // the default.
    explicit cTakeFood(cLevelWidget& scene) : cTrain(scene, u"TrainTakeFood", 1.0f) {
        TargetObject(OBJ_ITEM, u"food");
    }
    bool IsComplete() override { return TargetInState(static_cast<int>(eItemState::Taken)); }
    std::unique_ptr<cTrain> Next() override { return Make<cBarTree>(Scene()); }
};

} // namespace train0

namespace train1 {

class cCureMan final : public cTrain {
public:
    explicit cCureMan(cLevelWidget& scene) : cTrain(scene, u"TrainCureMan") {
        TargetObject(OBJ_MEDIC_ITEM, u"person");
    }
    // As with the trapped worker, the job decides: any job other than Injured, or a person gone
    // from play, completes the lesson.
    bool IsComplete() override {
        const cObject* target = GetTargetObject();
        return target == nullptr || JobOf(target) != cMedicItem::Injured;
    }
};

// This lesson only points at the hospital and is acknowledged; the cure itself is asked for by its
// successor.
class cHospital final : public cClickLesson {
public:
    explicit cHospital(cLevelWidget& scene) : cClickLesson(scene, u"TrainHospital") {
        TargetObject(OBJ_HOSPITAL, u"hospital00");
        SetFlips(0x24);
    }
    std::unique_ptr<cTrain> Next() override { return Make<cCureMan>(Scene()); }
};

} // namespace train1

namespace train2 {

class cGas final : public cClickLesson {
public:
    explicit cGas(cLevelWidget& scene) : cClickLesson(scene, u"TrainGas") { TargetObject(OBJ_ITEM, u"gas"); }
};

class cFire final : public cTrain {
public:
    explicit cFire(cLevelWidget& scene) : cTrain(scene, u"TrainFire") {
        TargetObject(OBJ_HELICOPTER_ITEM, u"fire_tree");
    }
    // The lesson waits while the item still has a fire emitter. The cast gives null for a target
    // that has left play, and that counts as put out.
    bool IsComplete() override {
        const auto* item = dynamic_cast<const cHelicopterItem*>(GetTargetObject());
        return item == nullptr || !item->GetFireEmitter();
    }
    std::unique_ptr<cTrain> Next() override { return Make<cGas>(Scene()); }
};

} // namespace train2

namespace train3 {

// The lessons of this chain each search for the tunnel anew by this kind, so they point at the
// same one only while the nearest match to the base stays the same.
constexpr const char16_t* kTunnel = u"tunnelbuild00";

class cMaxWorkers final : public cClickLesson {
public:
    explicit cMaxWorkers(cLevelWidget& scene) : cClickLesson(scene, u"TrainMaxWorkers") {
        TargetObject(OBJ_TUNNEL_BUILD, kTunnel);
    }
};

// The target is one particular worker, not the nearest object of a kind, so the constructor
// searches by itself and uses SetTargetObject.
class cFreeWorker final : public cTrain {
public:
    // The worker working at the tunnel now, first of the units' layer.
    explicit cFreeWorker(cLevelWidget& scene) : cTrain(scene, u"TrainRemoveWorker") {
        const cObject* tunnel = FindTrainTarget(scene, OBJ_TUNNEL_BUILD, cString(kTunnel));
        // Returning here, or finding no worker below, leaves the target null; CanStart then
        // answers false and no balloon is shown.
        if (tunnel == nullptr)
            return;
        std::vector<cObject*> workers;
        scene.FindObjects(workers, OBJ_WORKER, kUnitLayer);
        for (cObject* o : workers) {
            const auto* unit = dynamic_cast<const cUnit*>(o);
            // Comparing the unit's target with the tunnel found above passes over workers busy
            // elsewhere.
            if (unit != nullptr && unit->GetJob() == cWorker::Working && unit->GetTarget() == tunnel) {
                SetTargetObject(o);
                return;
            }
        }
    }
    // The worker was picked at construction and the delay has run since, so its job and its tunnel
    // are checked again. With 2 busy nodes the lesson may start; with 3 it waits.
    bool CanStart() override {
        const auto* unit = dynamic_cast<const cUnit*>(GetTargetObject());
        if (unit == nullptr || unit->GetJob() != cWorker::Working)
            return false;
        // The leading :: names the world's tunnel class; this namespace has a lesson of the same
        // name.
        const auto* tunnel = dynamic_cast<const ::cTunnelBuild*>(unit->GetTarget());
        return tunnel != nullptr && tunnel->CountBusyNodes() < 3;
    }
    // Any change of the worker's job away from Working completes the lesson, whatever caused it.
    bool IsComplete() override {
        const cObject* target = GetTargetObject();
        return target == nullptr || JobOf(target) != cWorker::Working;
    }
    std::unique_ptr<cTrain> Next() override { return Make<cMaxWorkers>(Scene()); }
};

class cAddWorker final : public cTrain {
public:
    explicit cAddWorker(cLevelWidget& scene) : cTrain(scene, u"TrainAddWorker") {
        TargetObject(OBJ_TUNNEL_BUILD, kTunnel);
    }
    // The lesson needs one worker at the tunnel already and room for another: 1 busy and 2 free
    // nodes start it, 0 busy or 0 free keep it waiting.
    bool CanStart() override {
        const cObject* tunnel = GetTargetObject();
        return tunnel != nullptr && tunnel->CountFreeNodes() > 0 && tunnel->CountBusyNodes() > 0;
    }
    bool IsComplete() override {
        const cObject* tunnel = GetTargetObject();
        // A second busy node is the sign that a worker was added: 1 still waits, 2 completes.
        return tunnel == nullptr || tunnel->CountBusyNodes() > 1;
    }
    std::unique_ptr<cTrain> Next() override { return Make<cFreeWorker>(Scene()); }
};

class cNeedWood final : public cClickLesson {
public:
    explicit cNeedWood(cLevelWidget& scene) : cClickLesson(scene, u"TrainNeedWood") {
        TargetControl(u"wood");
    }
    std::unique_ptr<cTrain> Next() override { return Make<cAddWorker>(Scene()); }
};

class cTunnelBuild final : public cTrain {
public:
    explicit cTunnelBuild(cLevelWidget& scene) : cTrain(scene, u"TrainTunnelBuild") {
        TargetObject(OBJ_TUNNEL_BUILD, kTunnel);
    }
    // Payment has begun: something of the price is paid.
    bool IsComplete() override {
        // Without the :: the name would mean this lesson class, not the world object.
        const auto* tunnel = dynamic_cast<const ::cTunnelBuild*>(GetTargetObject());
        // The small threshold stands in for a test against zero, so the lesson ends at the first
        // real progress and does not wait for the finished tunnel.
        return tunnel == nullptr || tunnel->GetWorkDone() > 1.1920929e-7f;
    }
    std::unique_ptr<cTrain> Next() override { return Make<cNeedWood>(Scene()); }
};

} // namespace train3

namespace train4 {

class cBonusFood final : public cClickLesson {
public:
    explicit cBonusFood(cLevelWidget& scene) : cClickLesson(scene, u"TrainBonusFood") {
        TargetObject(OBJ_ITEM, u"bonus_food");
        SetFlips(0x09);
    }
};

// Both lessons of this chain are click lessons, so taking the item does not complete them; only
// the acknowledgement does.
class cPicture final : public cClickLesson {
public:
    explicit cPicture(cLevelWidget& scene) : cClickLesson(scene, u"TrainPicture") {
        TargetObject(OBJ_ITEM, u"picture");
    }
    std::unique_ptr<cTrain> Next() override { return Make<cBonusFood>(Scene()); }
};

} // namespace train4

namespace train5 {

// Built, or acknowledged, whichever comes first.
class cTower final : public cClickLesson {
public:
    explicit cTower(cLevelWidget& scene) : cClickLesson(scene, u"TrainTower") {
        TargetObject(OBJ_BUILD, u"tower00");
    }
    // This override lets Step finish the lesson from the tower's state, while the click flag set
    // by the base still lets Acknowledge do it. Both lead to Done, so the closing is the same.
    bool IsComplete() override { return TargetInState(kBuilt); }
};

class cFishing final : public cTrain {
public:
    explicit cFishing(cLevelWidget& scene) : cTrain(scene, u"TrainFishing") {
        TargetObject(OBJ_BOAT_ITEM, u"fish");
    }
    // The wood and fish lessons test the same state; the kind given to TargetObject tells them
    // apart.
    bool IsComplete() override { return TargetInState(static_cast<int>(eBoatItemState::Fetched)); }
    std::unique_ptr<cTrain> Next() override { return Make<cTower>(Scene()); }
};

class cBoatWood final : public cTrain {
public:
    explicit cBoatWood(cLevelWidget& scene) : cTrain(scene, u"TrainBoatWood") {
        TargetObject(OBJ_BOAT_ITEM, u"wood");
    }
    bool IsComplete() override { return TargetInState(static_cast<int>(eBoatItemState::Fetched)); }
    std::unique_ptr<cTrain> Next() override { return Make<cFishing>(Scene()); }
};

// The chain goes on to the boat lessons only after the seaport is built, or has left play.
class cBuildSeaport final : public cTrain {
public:
    explicit cBuildSeaport(cLevelWidget& scene) : cTrain(scene, u"TrainBuildSeaport") {
        TargetObject(OBJ_SEAPORT, u"seaport");
    }
    bool IsComplete() override { return TargetInState(kBuilt); }
    std::unique_ptr<cTrain> Next() override { return Make<cBoatWood>(Scene()); }
};

} // namespace train5

namespace train6 {

// A chain of a single lesson: with no Next of its own, its acknowledgement ends the chain.
class cSavePeople final : public cClickLesson {
public:
    explicit cSavePeople(cLevelWidget& scene) : cClickLesson(scene, u"TrainSavePeople") {
        TargetObject(OBJ_HELICOPTER_ITEM, u"person");
    }
};

} // namespace train6

// Only the first lesson is made here; the later ones come from Next through Step. The group is the
// driver's first-lesson number, whose -1 for none falls to the default and leaves the driver
// without a lesson.
std::unique_ptr<cTrain> MakeFirstLesson(int32_t group, cLevelWidget& scene) {
    switch (group) {
        case 0:
            return Make<train0::cTakeFood>(scene);
        case 1:
            return Make<train1::cHospital>(scene);
        case 2:
            return Make<train2::cFire>(scene);
        case 3:
            return Make<train3::cTunnelBuild>(scene);
        case 4:
            return Make<train4::cPicture>(scene);
        case 5:
            return Make<train5::cBuildSeaport>(scene);
        case 6:
            return Make<train6::cSavePeople>(scene);
        default:
            return nullptr;
    }
}
