// The level scene's lesson driver: the lesson is dropped, stepped and acknowledged here.

#include "scenes/tutorial/LevelTrain.h"

#include "scenes/LevelWidget.h"

#include "game/Garden.h"
#include "game/Player.h"
#include "game/TrainWF.h"

#include "world/Geometry.h"

#include "app/BaseWF.h"
#include "engine/core/Game.h"
#include "engine/core/Widget.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr float kClickWait = 10.0f; // seconds a lesson waits for its acknowledgement
const cString kTrainWindow(u"train");

// One countdown for the whole program: every wait for a click starts from 0.
cTween& ClickCountdown() {
    static cTween countdown = [] {
        cTween t;
        t.speed = 1.0f;
        return t;
    }();
    return countdown;
}

void ResetCountdown(cTween& t) {
    t.current = 0.0f;
    t.SetTarget(0.0f);
}

bool HintsOn() {
    const cGarden* garden = cGarden::Get();
    const cPlayer* player = garden ? garden->GetCurrentPlayer() : nullptr;
    return player != nullptr && player->hints;
}

cGUI* Gui() {
    cGame* game = cGame::Get();
    return game ? game->gui.get() : nullptr;
}

} // namespace

bool cLevelLessons::LevelAlreadyWon() {
    const cGarden* garden = cGarden::Get();
    if (garden == nullptr || garden->GetScenes().map == nullptr)
        return false;
    const int32_t medal =
        garden->GetScenes().map->GetLevelMedal(static_cast<uint32_t>(garden->GetLevelIndex()));
    return medal >= 2 && medal <= 4;
}

void cLevelLessons::StartFirstLesson() {
    m_train = MakeFirstLesson(m_first, m_level);
}

void cLevelLessons::Reset() {
    m_first = -1;
    Drop(); // a balloon shown stays no longer than its lesson
}

void cLevelLessons::Drop() {
    m_train.reset();
    if (cGUI* gui = Gui(); gui != nullptr && gui->IsWindowShown(kTrainWindow))
        gui->CloseWindow(kTrainWindow);
}

void cLevelLessons::Step() {
    cTween& countdown = ClickCountdown();
    if (!m_train) {
        ResetCountdown(countdown);
        return;
    }
    if (m_train->IsChainEnded() || !HintsOn() || LevelAlreadyWon()) {
        Drop();
        ResetCountdown(countdown);
        return;
    }
    // The lesson is replaced only after its own step has returned.
    if (std::unique_ptr<cTrain> next = m_train->Step(m_balloon))
        m_train = std::move(next);
    // A balloon that a window switch closed (or is closing) while its lesson still waits is put
    // up again once the level plays on.
    if (m_train->GetStage() == cTrain::Shown && m_level.GetLevelState() == eLevelState::Playing &&
        m_balloon != nullptr && !m_balloon->IsDisabled()) {
        cGUI* gui = Gui();
        if (gui != nullptr && (!gui->IsWindowShown(kTrainWindow) || m_balloon->IsFadingOut()))
            m_train->Reshow(m_balloon);
    }
    if (!m_train->WaitsForClick()) {
        ResetCountdown(countdown);
        return;
    }
    if (countdown.to != kClickWait) { // idle since the last reset
        countdown.current = 0.0f;
        countdown.SetTarget(kClickWait);
    }
    if (countdown.Step(kStep) == cTween::Reached)
        m_train->Acknowledge();
}

void cLevelLessons::Relocalise() {
    if (m_train)
        m_train->Relocalise(m_balloon);
}

void cLevelLessons::Acknowledge(int kind) {
    if (!m_train || !m_train->WaitsForClick())
        return;
    if (kind == oxa::seKeyDown) {
        m_train->Acknowledge();
        return;
    }
    if (kind != oxa::seButtonDown || m_level.GetLevelState() != eLevelState::Playing)
        return;
    // A balloon without its frame has a disabled function: only keys and the wait finish it.
    cGUI* gui = Gui();
    const oxa::cWindow* window = gui ? gui->FindWindow(kTrainWindow) : nullptr;
    const oxa::cCtrl* frame = window ? GetCtrl(window, cString(u"frame")) : nullptr;
    if (frame == nullptr)
        return;
    const oxa::Rect r = frame->GetRect();
    if (PointInRect(m_level.PointerPos(), QuadRect{r.x, r.y, r.w, r.h}))
        m_train->Acknowledge();
}
