// The lesson base: finding its target, the start delay and the stages.

#include "scenes/tutorial/Train.h"

#include "scenes/LevelWidget.h"

#include "app/BaseWF.h"
#include "game/Garden.h"
#include "game/TrainWF.h"
#include "world/Barrier.h"
#include "world/Item.h"

#include "engine/base/Locale.h"
#include "engine/core/Game.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The step driver in LevelTrain.cpp keeps its own copy of this value, so the two have to change
// together. At 1 per second, the default delay of 0.6 takes about 18 steps.
constexpr float kStep = 1.0f / 30.0f;
constexpr float kTiny = 1.1920929e-7f;
const cString kTrainWindow(u"train");
} // namespace

namespace {

// What every family a lesson points at with a kind calls done: an item taken, a barrier cleared.
constexpr int kDoneState = static_cast<int>(eItemState::Taken);
// FindTrainTarget compares the plain GetState number for whatever the mask finds, so both enums
// need the same value here; renumbering one stops the build.
static_assert(kDoneState == static_cast<int>(eBarrierState::Cleared));

} // namespace

cObject* FindTrainTarget(cLevelWidget& scene, uint32_t typeMask, const cString& kind) {
    const cObject* base = scene.GetBase();
    if (base == nullptr)
        return nullptr;
    std::vector<cObject*> found;
    scene.FindObjects(found, typeMask, -1);
    const vec2 from = base->GetPos();
    cObject* best = nullptr;
    float bestDistance = 0.0f;
    for (cObject* o : found) {
        // An empty kind skips the state test as well, so finished objects then qualify.
        if (!kind.IsEmpty() && (!(o->GetKind() == kind) || o->GetState() == kDoneState))
            continue;
        const vec2 p = o->GetPos();
        const float dx = p.x - from.x, dy = p.y - from.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // The null test lets the first candidate in, since bestDistance starts at 0. With
        // distances 5, 3 and 3 the second object is kept.
        if (best == nullptr || distance < bestDistance) {
            best = o;
            bestDistance = distance;
        }
    }
    return best;
}

// m_text is read through m_textKey, so the key must stay declared before the text in the class.
cTrain::cTrain(cLevelWidget& scene, const char16_t* textKey, float delay)
    : m_scene(scene), m_textKey(textKey), m_text(GetLocaleText(m_textKey)), m_target(scene) {
    m_delay.speed = 1.0f;
    m_delay.SetTarget(delay);
}

cTrain::~cTrain() = default;

// The search runs once, when the lesson is constructed; a null result shows up only later, when
// Aim fails.
void cTrain::TargetObject(uint32_t typeMask, const char16_t* kind) {
    m_target.Set(FindTrainTarget(m_scene, typeMask, cString(kind)));
}

void cTrain::TargetControl(const char16_t* control) {
    m_control = FindControl(cString(u"level"), cString(control));
}

bool cTrain::TargetInState(int state) const {
    const cObject* target = m_target.Get();
    return target == nullptr || target->GetState() == state;
}

// Only the stage changes here. The next Step closes the window and makes the successor, so the
// lesson is not replaced during this call.
void cTrain::Acknowledge() {
    if (WaitsForClick())
        m_stage = Done;
}

// A live object goes before a control. On false the last point and offset stay untouched, which
// Reshow relies on.
bool cTrain::Aim() {
    if (const cObject* target = m_target.Get()) {
        const QuadRect b = target->GetBounds();
        m_pointX = b.x + b.w / 2.0f;
        m_pointY = b.y + b.h / 2.0f;
        const float radius = target->GetApproachRadius();
        // Without an approach radius, a box of 60 by 90 gives an offset of 20.
        m_offset = radius > kTiny ? radius : std::min(b.w, b.h) / 3.0f;
        return true;
    }
    if (m_control != nullptr) {
        const oxa::Rect r = m_control->GetRect();
        m_pointX = r.x + r.w / 2.0f;
        m_pointY = r.y + r.h / 2.0f;
        m_offset = r.h / 2.0f;
        return true;
    }
    return false;
}

void cTrain::ShowBalloon(cTrainWF* balloon) {
    if (balloon != nullptr)
        balloon->ShowAt(m_text, m_pointX, m_pointY, m_offset, m_needsClick, m_flips);
    if (cGarden* garden = cGarden::Get())
        garden->ShowWindow(kTrainWindow, eWindowMode::Over);
}

void cTrain::Relocalise(cTrainWF* balloon) {
    m_text = GetLocaleText(m_textKey);
    if (m_stage == Shown && balloon != nullptr)
        balloon->ShowAt(m_text, m_pointX, m_pointY, m_offset, m_needsClick, m_flips);
}

void cTrain::Reshow(cTrainWF* balloon) {
    if (m_stage != Shown)
        return;
    Aim(); // a target that has left play keeps the point it was shown at
    ShowBalloon(balloon);
}

// A call makes at most one change of stage, so a lesson found complete in one step closes its
// balloon in the next.
std::unique_ptr<cTrain> cTrain::Step(cTrainWF* balloon) {
    if (m_delay.Step(kStep) == cTween::Moving)
        return nullptr;
    switch (m_stage) {
        case Waiting: {
            if (!CanStart())
                return nullptr;
            if (!Aim()) {
                m_stage = Dropped; // nothing to point at: the chain goes no further
                return nullptr;
            }
            ShowBalloon(balloon);
            m_stage = Shown;
            return nullptr;
        }
        case Shown:
            if (IsComplete())
                m_stage = Done;
            return nullptr;
        case Done: {
            if (cGame* game = cGame::Get(); game != nullptr && game->gui)
                game->gui->CloseWindow(kTrainWindow);
            // Leaving Done first means a further Step neither closes the window again nor makes a
            // second successor.
            m_stage = Dropped;
            std::unique_ptr<cTrain> next = Next();
            if (!next)
                m_chainEnded = true;
            return next;
        }
        default:
            return nullptr;
    }
}
