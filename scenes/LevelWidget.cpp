// The level scene's life cycle and the order of its step, frame and input; the parts carry out
// the rest (ARCHITECTURE.md draws them).

#include "scenes/LevelWidget.h"

#include "scenes/level/Level_local.h"

#include "world/Road.h"

#include "game/GameControls.h"
#include "game/LevelWF.h"
#include "game/Player.h"
#include "game/TrainWF.h"

#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/core/Game.h"
#include "engine/core/Widget.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/Window.h"

#include <windows.h>

#include <algorithm>

// The scene names itself as the panel's source here, so what the panel reads through that source
// comes from this object for as long as it stays registered.
cLevelWidget::cLevelWidget() : cLinkedScene(cString(u"level")) {
    SetLevelPanelSource(this);
}

cLevelWidget::~cLevelWidget() {
    // Another source may have been set since the constructor ran; the registration is dropped when
    // it is still this scene's, so a successor's is left alone.
    if (GetLevelPanelSource() == this)
        SetLevelPanelSource(nullptr);
    // Objects taken out of play stay allocated until Clear. The destructor does not free them, it
    // reports that Clear was not run first.
    if (!m_safeDeleted.empty())
        Log(eLogColor::Warning, u"cLevelWidget",
            u"List of Safe Delete Objects is not empty. Clear method not called!");
}

void cLevelWidget::Clear() {
    // Every holder of an object (the events, the hover and the hint, the hazards, the step)
    // lets go before the objects are freed.
    cBaseWidget::Clear();
    // The base clear has told the removal watchers to drop their pointers by now; from here on the
    // parts return to their empty state for the next level.
    m_hover.Reset();
    m_load.ForgetObjects();
    m_hazards.Reset();
    SetWeather(0);
    if (cGarden* garden = cGarden::Get()) {
        if (cPlayer* player = garden->GetCurrentPlayer())
            player->ResetLevelStats();
    }
    m_lessons.Reset();
    m_run.Reset();
    m_bonuses.Clear();
    ClearEffects();
}

// The flyers live in two places, the scene's effects and the garden, so both are emptied. Clear
// and OnUnfocus share this.
void cLevelWidget::ClearEffects() {
    m_effects.Clear();
    if (cGarden* garden = cGarden::Get())
        garden->GetFlyers().Clear();
}

void cLevelWidget::SafeDelete(cObject* object) {
    // The road, the base and the finish stay in play until the scene is cleared; a request to
    // remove one of them, or null, is ignored.
    if (object == nullptr || object->IsKindOf(OBJ_ROAD | OBJ_BASE) || object == GetFinish())
        return;
    // A barrier gives back its road cells first, while it is still in play; the base call then
    // takes it out of the layers.
    if (object->IsKindOf(OBJ_BARRIER) && GetRoad())
        GetRoad()->ReleaseCells(object);
    cBaseWidget::SafeDelete(object);
}

// The event waits in the queue until HandleEvents, which TickGame calls after the objects' visit.
// OnObjectEvent, by contrast, handles its event at once.
void cLevelWidget::QueueEvent(cObject* object, int32_t code, int32_t argument) {
    m_events.Queue(object, static_cast<eGameEvent>(code), argument);
}

void cLevelWidget::OnObjectEvent(cObject* object, int32_t code, int32_t argument) {
    m_events.Handle(object, static_cast<eGameEvent>(code), argument);
}

void cLevelWidget::ForwardToPopup(const cString& icon, const cString& text) {
    // The panel is unknown until it is handed over or found by OnFocus; a notice that comes
    // earlier is dropped.
    if (m_panel == nullptr)
        return;
    for (int i = 0; i < 3; ++i) {
        if (cAchieveCtrl* popup = m_panel->GetAchievePopup(i); popup && popup->IsIdle()) {
            popup->Show(icon, text);
            return;
        }
    }
}

void cLevelWidget::SetState(eLevelState state) {
    // Setting the current state again does nothing. The hook runs while m_run still holds the old
    // state, and an override that returns false keeps it there.
    if (state != m_run.GetState() && OnStateChange(m_run.GetState(), state))
        m_run.SetState(state);
}

bool cLevelWidget::OnStateChange(eLevelState oldState, eLevelState newState) {
    m_run.OnStateChange(oldState, newState);
    return true;
}

void cLevelWidget::OnFocus() {
    cBaseWidget::OnFocus();
    m_run.StartMusic();
    cGame* game = cGame::Get();
    // Music has already started; without a GUI the window lookups below are left for a later
    // focus.
    if (game == nullptr || !game->gui)
        return;
    if (GetHintWindowFunction() == nullptr) {
        if (oxa::cWindow* w = game->gui->FindWindow(cString(u"hint")))
            SetHintWindowFunction(w->GetWindowFunction());
    }
    if (m_panel == nullptr) {
        // A window whose function is of another class gives null here, so the search is made again
        // at the next focus.
        if (oxa::cWindow* w = game->gui->FindWindow(cString(u"level")))
            m_panel = dynamic_cast<cLevelWF*>(w->GetWindowFunction());
    }
    if (m_lessons.GetBalloon() == nullptr) {
        if (oxa::cWindow* w = game->gui->FindWindow(cString(u"train")))
            m_lessons.SetBalloon(dynamic_cast<cTrainWF*>(w->GetWindowFunction()));
    }
}

void cLevelWidget::OnUnfocus() {
    cBaseWidget::OnUnfocus();
    m_run.StopMusic();
    ClearEffects();
    if (cGarden* garden = cGarden::Get())
        garden->GetParticleSystem().Clear();
}

// Texts, particles and flyers advance in both modes, before the objects. The fireworks are stepped
// in TickGame, so they stand still in the editor.
void cLevelWidget::Tick() {
    m_effects.Texts().Update(kFixedStep);
    if (cGarden* garden = cGarden::Get()) {
        garden->GetParticleSystem().Update(kFixedStep);
        garden->GetFlyers().Update(kFixedStep);
    }
    m_effects.Flyers().Update(kFixedStep);
    IsEditorMode() ? TickEditor() : TickGame();
}

void cLevelWidget::Update(float dt) {
    // These three follow the frame's time, not the fixed step, and stand still unless the level is
    // being played.
    if (m_run.GetState() != eLevelState::Playing || IsEditorMode())
        return;
    m_run.UpdateClock(dt);
    m_hazards.UpdateEarthquake(dt);
    m_hazards.UpdateMeteors(dt);
}

int cLevelWidget::OnEvent(int kind, int value) {
    if (IsEditorMode())
        OnEventEditor(kind, value);
    else
        OnEventGame(kind, value);
    if (kind == oxa::seLocaleChanged) {
        m_draw.ReadTexts();
        m_lessons.Relocalise();
    }
    return 0;
}

void cLevelWidget::OnEventGame(int kind, int value) {
    // Taken before the input, which may change it: the key that starts a waiting level still
    // counts for the lesson, while one that skips the finish does not.
    const eLevelState before = m_run.GetState();
    HandleInput(kind, value);
    if (before == eLevelState::Waiting || before == eLevelState::Playing)
        m_lessons.Acknowledge(kind);
}

void cLevelWidget::HandleInput(int kind, int value) {
    const eLevelState state = m_run.GetState();
    if (kind == oxa::seKeyDown) {
        // Escape is tested before the state, so it opens its window in each state and never starts
        // the level or skips the finish.
        if (value == VK_ESCAPE) {
            if (cGarden* garden = cGarden::Get())
                garden->ShowWindow(cString(u"escape"), eWindowMode::Over);
        } else if (state == eLevelState::Waiting) {
            SetState(eLevelState::Playing);
        } else if (state == eLevelState::Finished) {
            m_run.SkipFinish();
        }
        return;
    }
    if (kind != oxa::seButtonDown)
        return;
    if (state == eLevelState::Finished) {
        m_run.SkipFinish();
        return;
    }
    // There is no return here: the press that starts the level can also give the first order. The
    // state is therefore read afresh below, as the local copy still says Waiting.
    if (state == eLevelState::Waiting)
        SetState(eLevelState::Playing);
    // Nothing is ordered while the earthquake shakes or meteors fly.
    if (m_run.GetState() != eLevelState::Playing || m_hazards.HoldsOrders())
        return;
    const vec2 point = PointerPos();
    if (cObject* object = m_orders.ObjectAt(point))
        m_orders.OrderObject(object, point);
}

void cLevelWidget::AddFloatingText(const cString& text, const vec2& point) {
    m_effects.Texts().Add(text, point);
}

void cLevelWidget::AddFireworkEmitter(const vec2& point, float spread, int count, float interval,
                                      int soundEvery) {
    m_effects.Fireworks().AddEmitter(point, spread, count, interval, soundEvery);
}

bool cLevelWidget::OnHelicopterHitTest(cObject* item, const vec2& point) {
    return m_vehicles.OnHelicopterHitTest(item, point);
}

bool cLevelWidget::FindPath(curve<vec2>& route, cObject* from, cObject* to) {
    return m_orders.FindPath(route, from, to);
}

bool cLevelWidget::OrderWorkersByPath(std::vector<cObject*>& units, cObject* target) {
    return m_orders.OrderWorkersByPath(units, target);
}

bool cLevelWidget::OrderMedicsByPath(std::vector<cObject*>& units, cObject* target) {
    return m_medics.OrderMedicsByPath(units, target);
}

void cLevelWidget::Render() {
    cGarden* garden = cGarden::Get();
    cSpriteBatch* batch = garden ? garden->GetSpriteBatch() : nullptr;
    // Without a batch the scene is not drawn, but the windows still are. A batch also implies a
    // garden, which the dereferences here and below rely on.
    if (batch) {
        garden->DrawWidescreenBars(*batch);
        Begin2D(1024.0f, 768.0f, true);
        // The editor draws its own picture; nothing in the game turns its mode on.
        IsEditorMode() ? DrawEditor() : DrawGame();
        End2D();
    }
    cBaseWidget::Render(); // the windows
    if (batch)
        m_draw.DrawOverWindows(*garden, *batch);
}

void cLevelWidget::TickGame() {
    const vec2 mouse = PointerPos();
    // Read before StepProduction moves the timer, so that StepPlaying gets both ends of the time
    // this step covered.
    const float cycleBefore = m_run.GetProductionTimer();
    const bool production = m_run.StepProduction();
    if (m_run.GetState() == eLevelState::Playing) {
        // On a production step the upper end is the full 10.0, not the timer as StepProduction
        // left it: starting from 9.9, the bonuses get 9.9 and 10.0.
        m_bonuses.StepPlaying(cycleBefore, production ? 10.0f : m_run.GetProductionTimer());
        m_hazards.CheckDisasterTrigger();
    }
    if (m_run.GetState() == eLevelState::Playing || m_run.GetState() == eLevelState::Finished)
        m_lessons.Step();
    // The list is fixed before the visit: an object added to a layer during it gets its first
    // update in a later step.
    m_pass.Take();
    m_hover.BeginPass();
    const auto update = [](cObject* object) { object->Update(); };
    const auto produce = [](cObject* object) { object->ProductionTick(); };
    // Hover is the last phase of an object's turn, so the hit test sees it after its update, and
    // an object removed by an earlier phase is never offered.
    const auto hover = [&](cObject* object) {
        if (object->HitTest(mouse))
            m_hover.Offer(object);
    };
    production ? m_pass.Visit(update, produce, hover) : m_pass.Visit(update, hover);
    // Sorted after the units have moved. A new order is noted as a layer edit because Take rereads
    // the layers only when the edit count differs.
    if (m_unitOrder.Sort(m_layers[level::kUnitLayer]))
        NoteLayerEdit();
    const eLevelState state = m_run.GetState();
    // Hovering is off during the finish, and before the start until the start window has been
    // closed.
    m_hover.Step(state != eLevelState::Finished &&
                 (state != eLevelState::Waiting || m_run.IsStartWindowClosed()));
    // Events queued during the visit are handled before the completion test, so their results
    // count in the same step.
    HandleEvents();
    // The two branches exclude each other: the step that finishes the level does not step the
    // finish as well, and later ones do so only while all workers are idle.
    if (m_run.GetState() == eLevelState::Playing && IsLevelComplete())
        SetState(eLevelState::Finished);
    else if (m_run.GetState() == eLevelState::Finished && AllWorkersIdle())
        m_run.StepFinish(*this);
    m_hazards.StepLightning();
    m_effects.Fireworks().Update(kFixedStep);
    m_bonuses.StepDelayedSound();
    // The garden holds the rules; at most one achievement a step.
    if (cGarden* garden = cGarden::Get(); garden != nullptr && garden->GetScenes().achieve != nullptr) {
        cAchieveSceneLink& achieve = *garden->GetScenes().achieve;
        // Zero means nothing was earned. A second achievement due now waits for a later step's
        // check.
        if (const int32_t n = achieve.CheckAchievements(); n != 0)
            achieve.AwardAchievement(n);
    }
}
