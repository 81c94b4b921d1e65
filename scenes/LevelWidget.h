#pragma once
// cLevelWidget: the scene in which a level is played ("level"). It keeps its life cycle, the
// order of a step, a frame and the input; its other operations forward to the parts, which own
// the state (ARCHITECTURE.md draws them). States: eLevelState. Main thread only.

#include "scenes/LinkedScene.h"
#include "scenes/level/LevelBonuses.h"
#include "scenes/level/LevelDraw.h"
#include "scenes/level/LevelEffects.h"
#include "scenes/level/LevelEvents.h"
#include "scenes/level/LevelHazards.h"
#include "scenes/level/LevelHover.h"
#include "scenes/level/LevelLoad.h"
#include "scenes/level/LevelMedics.h"
#include "scenes/level/LevelOrders.h"
#include "scenes/level/LevelRun.h"
#include "scenes/level/LevelVehicles.h"
#include "scenes/level/UnitDepthOrder.h"
#include "scenes/tutorial/LevelTrain.h"

#include "game/LevelPanel.h"
#include "game/SceneLinks.h"

class cLevelWF;

class cLevelWidget : public cLinkedScene<cLevelSceneLink>, public cLevelPanelSource {
public:
    static constexpr int32_t kFileVersion = 2;

    cLevelWidget();
    ~cLevelWidget() override;

    // cLevelSceneLink, the object host and the panel's source; codes are the enums' numbers.
    void Clear() override;
    void NewLevel() override { m_load.NewLevel(); }
    void LoadLevel(cBitStream& buffer) override { LoadLevel(buffer, cString()); }
    void LoadLevel(cBitStream& buffer, const cString& source) override { m_load.Load(buffer, source); }
    void SaveLevel(cBitStream& buffer) override { m_load.Save(buffer); }
    void QueueEvent(cObject* object, int32_t code, int32_t argument) override;
    void RefreshVehicleItems() override { m_vehicles.RefreshVehicleItems(); }
    void RefreshVehicleTargets() override { RefreshVehicleItems(); }
    void SafeDelete(cObject* object) override;
    eLevelState GetLevelState() const override { return m_run.GetState(); }
    const cObject* GetBackground() const override { return m_load.GetBackground(); }
    void AddFloatingText(const cString& text, const vec2& point) override;
    void AddFireworkEmitter(const vec2& point, float spread, int count, float interval,
                            int soundEvery) override;
    bool IsBonusActive(eBonus kind) const override { return m_bonuses.IsActive(kind); }
    cObject* GetBase() const override { return m_load.GetBase(); }

    // oxa::cWidget
    void Render() override;
    void Tick() override;
    void Update(float dt) override;
    // Focus: the windows found once, music in. Unfocus: music out, effects and particles emptied.
    void OnFocus() override;
    void OnUnfocus() override;
    int OnEvent(int kind, int value) override;

    // The level's named operations; the scene's own: the step, the input, the state.
    virtual void DrawGame() { m_draw.DrawGame(); }
    // One fixed step of play: production, the objects, hover, the events, completion, finish.
    virtual void TickGame();
    // Keys start the level, skip the finish parade or open the pause window; presses also order.
    virtual void OnEventGame(int kind, int value);
    virtual void StartLevel(const cString& name) { m_load.StartLevel(name); }
    void SetState(int32_t state) { SetState(static_cast<eLevelState>(state)); }
    virtual void SetState(eLevelState state);
    virtual bool IsLevelComplete() { return m_orders.IsLevelComplete(); }
    virtual int UpdateReachability() { return m_load.UpdateReachability(); }
    virtual void RecallIdleUnits() { m_orders.RecallIdleUnits(); }
    virtual bool AllWorkersIdle() { return m_orders.AllWorkersIdle(); }
    virtual void OnHoverLong(cObject* object) { m_orders.OnHoverLong(object); }
    virtual bool OnStateChange(eLevelState oldState, eLevelState newState);
    virtual void OnObjectEvent(cObject* object, int32_t code, int32_t argument);
    virtual bool OnObjectClick(cObject* object, const vec2& p) { return m_orders.OnObjectClick(object, p); }
    virtual bool OnHelicopterHitTest(cObject* item, const vec2& point);
    virtual bool OnBoatHitTest(cObject* item, const vec2& p) { return m_vehicles.OnBoatHitTest(item, p); }
    virtual bool OnMedicHitTest(cObject* item, const vec2& p) { return m_medics.OnMedicHitTest(item, p); }
    virtual bool FindPath(curve<vec2>& route, cObject* from, cObject* to);
    virtual bool OrderWorkersByPath(std::vector<cObject*>& units, cObject* target);
    virtual bool OrderMedicsByPath(std::vector<cObject*>& units, cObject* target);
    virtual void TintAll(int r, int g, int b) { m_hazards.TintAll(r, g, b); }
    virtual void SetWeather(int32_t kind) { m_hazards.SetWeather(kind); }
    // An achievement's notice on the first idle of the panel's three pop-ups; none if all busy.
    virtual void ForwardToPopup(const cString& icon, const cString& text);
    vec2 GoalIconPos(const cString& name, float seconds) { return m_bonuses.GoalIconPos(name, seconds); }
    virtual void Compile() { m_load.Compile(); }
    void HandleEvents() { m_events.HandleAll(); }

    // The parts.
    cLevelLoad& Load() { return m_load; }
    cLevelOrders& Orders() { return m_orders; }
    cLevelMedics& Medics() { return m_medics; }
    cLevelVehicles& Vehicles() { return m_vehicles; }
    cLevelEvents& Events() { return m_events; }
    cLevelBonuses& Bonuses() { return m_bonuses; }
    cLevelRun& Run() { return m_run; }
    cLevelHazards& Hazards() { return m_hazards; }
    const cLevelHover& Hover() const { return m_hover; }
    cLevelEffects& Effects() { return m_effects; }
    cLevelLessons& Lessons() { return m_lessons; }

    // What the parts hold, as the game's windows, the tests and the other parts read it.
    const cString& GetLevelName() const { return m_load.GetName(); }
    void SetLevelName(const cString& name) { m_load.SetName(name); } // the editor's rename
    cRoad* GetRoad() const { return m_load.GetRoad(); }
    cObject* GetFinish() const { return m_load.GetFinish(); }
    const LevelGoalList& GetGoals() const override { return m_load.GetGoals(); }
    LevelGoalList& GetGoals() { return m_load.GetGoals(); }
    const cString& GetLevelHint() const override { return m_load.GetHint(); }
    int32_t GetState() const { return static_cast<int32_t>(m_run.GetState()); }
    float GetTimeLeft() const override { return m_run.GetTimeLeft(); }
    float GetTimeLimit() const override { return m_run.GetTimeLimit(); }
    float GetProductionTimer() const override { return m_run.GetProductionTimer(); }
    void SetStartWindowClosed(bool closed) override { m_run.SetStartWindowClosed(closed); }
    const cObject* GetHoveredObject() const override { return m_hover.GetHovered(); }
    // The panel's function, given by the game object once the windows are built; not owned.
    void SetLevelWindowFunction(cLevelWF* panel) { m_panel = panel; }
    cLevelWF* GetLevelWindowFunction() const { return m_panel; }

private:
    void HandleInput(int kind, int value);
    void ClearEffects(); // the effects and the game object's flyers

    // The parts (each header says what it holds), made in this order.
    cLevelLoad m_load{*this};
    cLevelEvents m_events{*this};
    cLevelBonuses m_bonuses{*this};
    cLevelRun m_run;
    cLevelHazards m_hazards{*this};
    cLevelEffects m_effects;
    cLevelHover m_hover{*this};
    cLevelOrders m_orders{*this};
    cLevelMedics m_medics{*this};
    cLevelVehicles m_vehicles{*this};
    cLevelLessons m_lessons{*this};
    cLevelDraw m_draw{*this};
    // The objects of this step, each once: one moved to a later layer is not updated twice, one
    // taken out of play is not updated after.
    cStepObjects m_pass{*this};
    cUnitDepthOrder m_unitOrder; // the walking units' layer, sorted every step
    cLevelWF* m_panel = nullptr;
};
