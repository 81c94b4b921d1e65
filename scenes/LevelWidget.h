#pragma once
// cLevelWidget: the scene in which a level is played ("level"). It loads a level from a level
// buffer, links the loaded objects into a playable level (Compile), applies the level's rule row
// (StartLevel), counts the goals and knows when the level is won.
//
// Level file (a cBitStream): version u32 (the writer writes 2; passed to every object record),
// level name (u16 count + UTF-16LE), next object id u32, then (type mask u32, object record)
// repeated to the end of the stream; no count, no checksum, no closing record.
//
// The scene owns its parts, called in this order; every operation below keeps its name here and
// a part may carry it out:
// - loading and compile (scenes/level/LevelLoad.cpp): the file, the new-level template, the
//   links, the meteors held back, the reachability, the rule row;
// - orders (scenes/level/LevelOrders.cpp, cLevelHover): the click scan, the orders, the routes,
//   the recall, the hovered object; the medics' orders in scenes/level/LevelMedics.cpp;
// - vehicles (scenes/level/LevelVehicles.cpp, cLevelVehicles): the boat's order, the refresh of
//   the vehicle targets, the boat's target and passenger held under the removal rule;
// - events (cLevelEvents): the queue of game events and one handler per code;
// - bonuses (cLevelBonuses): the six bonuses' timers, effects, indicators and delayed sound;
// - the run (cLevelRun): the state, the production cycle, the clock and alarm, the finish, music;
// - hazards (cLevelHazards, scenes/effects/; scenes/level/LevelDisasters.cpp): the weather and
//   the disasters;
// - effects (cLevelEffects, scenes/effects/): the floating texts, the fireworks, the flyers;
// - drawing (scenes/level/LevelDraw.cpp): the game picture.
// Whatever a part keeps across steps it holds under the scene's removal rule (ObjectRemoval.h).
//
// States: eLevelState (0 constructed, 1 waiting to start, 2 playing, 3 finished). The game
// events of the objects are queued (QueueEvent) and handled after the objects' step. Main
// thread only.

#include "game/LevelGoals.h"
#include "scenes/BaseWidget.h"
#include "scenes/LevelRules.h"
#include "scenes/LinkedScene.h"
#include "scenes/ObjectRemoval.h"
#include "scenes/effects/LevelEffects.h"
#include "scenes/effects/LevelHazards.h"
#include "scenes/level/LevelBonuses.h"
#include "scenes/level/LevelEvents.h"
#include "scenes/level/LevelHover.h"
#include "scenes/level/LevelRun.h"
#include "scenes/level/LevelVehicles.h"
#include "scenes/level/UnitDepthOrder.h"
#include "scenes/tutorial/Train.h"

#include "game/LevelPanel.h"
#include "game/SceneLinks.h"
#include "world/ParticleSystem.h"

#include "app/TextureInfo.h"
#include "engine/render/Font.h"

#include <cstdint>
#include <memory>
#include <vector>

class cRoad;
class cSpriteBatch;
template <typename T> class curve;

class cLevelWF;
class cTrainWF;

class cLevelWidget : public cLinkedScene<cLevelSceneLink>, public cLevelPanelSource {
public:
    static constexpr int32_t kFileVersion = 2;

    cLevelWidget();
    ~cLevelWidget() override;

    // cLevelSceneLink
    void Clear() override;
    // The empty level: road, base "base00" at (512, 384), finish at (532, 404), one worker at
    // the base, background "back00" on layer 2; next object id 6.
    void NewLevel() override;
    // Reads from the start of the buffer; whatever was read is compiled and started, state 1.
    void LoadLevel(cBitStream& buffer) override { LoadLevel(buffer, cString()); }
    // source: the file the buffer was read from, named with the first fault a damaged one shows.
    void LoadLevel(cBitStream& buffer, const cString& source) override;
    void SaveLevel(cBitStream& buffer) override;
    // The code is an eGameEvent's number.
    void QueueEvent(cObject* object, int32_t code, int32_t argument) override;
    // The boat and helicopter items' available flags: set exactly when the last vehicle of
    // their kind is parked and the stock covers the item's price.
    void RefreshVehicleItems() override;
    void RefreshVehicleTargets() override { RefreshVehicleItems(); }
    // The order for a clicked boat item: the first boat, parked, is paid for and sent; always
    // true.
    virtual bool OnBoatHitTest(cObject* item, const vec2& point);
    // The same for a clicked helicopter item and the first helicopter.
    virtual bool OnHelicopterHitTest(cObject* item, const vec2& point);

    // The road, the base and the finish stay in play.
    void SafeDelete(cObject* object) override;
    eLevelState GetLevelState() const override { return m_run.GetState(); }
    const cObject* GetBackground() const override { return m_background.Get(); }
    void AddFloatingText(const cString& text, const vec2& point) override {
        m_effects.Texts().Add(text, point);
    }
    // Also the finish parade's two emitters.
    void AddFireworkEmitter(const vec2& point, float spread, int count, float interval,
                            int soundEvery) override {
        m_effects.Fireworks().AddEmitter(point, spread, count, interval, soundEvery);
    }
    // The scene's floating texts, fireworks and flyers.
    cLevelEffects& Effects() { return m_effects; }
    const cLevelEffects& Effects() const { return m_effects; }

    // oxa::cWidget
    void Render() override;
    void Tick() override;
    void Update(float dt) override;
    // The game picture in the design space: layer 0, layer 1 added, layers 2 to 9 each on its
    // own with the hover highlight over layer 2, the particles and fireworks after layer 7 and
    // the particles after layer 9, then the floating texts, the storm flash, the press-any-key
    // text and the disaster alerts; shaken as a whole while
    // the earthquake shakes.
    virtual void DrawGame();
    // Finds the windows "hint" and "level" the first time (the windows are built after the
    // scenes); the menu music fades out and the level's track fades in over 1 s, looping.
    void OnFocus() override;
    // The level's track fades out, the menu music back in; the effects, the game object's
    // flyers and the particles are emptied.
    void OnUnfocus() override;
    int OnEvent(int kind, int value) override;

    // One fixed step of play: production, the objects, hover, the events, completion, finish.
    virtual void TickGame();
    // Keys start the level, skip the finish parade or open the pause window; presses also order.
    virtual void OnEventGame(int kind, int value);
    // The first object under the point, layers 9 to 0, each from its last object; null for none.
    cObject* ObjectAt(const vec2& point) const;
    // The order a press on the object gives: the helicopter's, a medic's, the boat's or the
    // crew's, by its class.
    void OrderObject(cObject* object, const vec2& point);
    // The order for a clicked object; always true.
    virtual bool OnObjectClick(cObject* object, const vec2& point);
    // Keeps the units whose route from the base reaches the target (and a free target cell for
    // objects that do not stand on their own cell), nearest first; false when none is left.
    virtual bool OrderWorkersByPath(std::vector<cObject*>& units, cObject* target);
    // The order for a clicked injured person: the first medic at the hospital that a road joins
    // to it is sent, the price paid; else a hint says why not. Always true.
    virtual bool OnMedicHitTest(cObject* item, const vec2& point);
    // Keeps the units whose route from their own nearest road cell reaches the injured person's
    // cell (trapped medics dropped), nearest first; false when none is left or the target is no
    // injured person.
    virtual bool OrderMedicsByPath(std::vector<cObject*>& units, cObject* target);
    // Every worker of layer 6 is at the base or trapped (true when there is none).
    virtual bool AllWorkersIdle();
    // The rule row of the name (on every load): stock, goals, time, music, weather, lesson.
    virtual void StartLevel(const cString& name);
    // The state is an eLevelState's number (the callers of other layers pass numbers).
    void SetState(int32_t state) { SetState(static_cast<eLevelState>(state)); }
    virtual void SetState(eLevelState state);
    virtual bool OnStateChange(eLevelState oldState, eLevelState newState);
    // Links the loaded objects; stops after a warning when the road or the base is missing.
    virtual void Compile();
    // Every building, heliport, seaport, tunnel and hospital learns whether a road route joins it
    // to the base; answers how many do.
    virtual int UpdateReachability();
    // The object's availability (0 it can be ordered now, 1 not), which picks the highlight's
    // frame.
    virtual void OnHoverLong(cObject* object);
    // Every goal done and a road route from the base to the finish.
    virtual bool IsLevelComplete();
    // The first boat is at the seaport and the stock covers the item's price.
    bool IsBoatTargetReady(const cObject& item);
    // The first helicopter is parked and the stock covers the item's price.
    bool IsHelicopterTargetReady(const cObject& item);
    // The game event of the code (an eGameEvent's number) to its handler (cLevelEvents).
    virtual void OnObjectEvent(cObject* object, int32_t code, int32_t argument);
    // A road route between two objects; true when it reaches the target's cell. False without
    // road, either object, or a path.
    virtual bool FindPath(curve<vec2>& route, cObject* from, cObject* to);
    // Starts a weather: 1 the swirl, 2 the storm (grey tint, rain, lightning 20 to 40 s
    // away), 4 snow; any other kind only is stored.
    virtual void SetWeather(int32_t kind);
    // The tint 0xFF000000 + (r << 16) + (g << 8) + b (each its low 8 bits) on every object but
    // those of layer 1.
    virtual void TintAll(int r, int g, int b);
    // The disasters (scenes/level/LevelDisasters.cpp). Which disaster the level's condition sets
    // off: none for a level without one.
    static eLevelDisaster DisasterOf(const cString& name);
    // Every barrier whose editor flags are exactly "target", all layers.
    void CollectTargetBarriers(std::vector<cObject*>& out);
    // While armed: sets off the level's disaster once its condition holds.
    void CheckDisasterTrigger();
    // Whether every unit that is out keeps a way home with the tremble barriers on the road
    // (earthquake) or the meteors landed (meteors); false with neither. The road is left as it
    // was found, every cell with its occupant.
    bool DisasterKeepsPaths(bool earthquake, bool meteors);
    // FindPath's answer without the route (the safety test asks it of every unit every frame).
    bool HasRoute(cObject* from, cObject* to);
    // One frame (seconds) of the earthquake: its alert, its wait for the safety test, the
    // shake and its end, when the tremble barriers stand on the road.
    void UpdateEarthquake(float dt);
    // One frame of the meteor shower: its alert, the wait, the flights and the landings.
    void UpdateMeteors(float dt);
    // The meteors in flight, spinning.
    void DrawMeteors();
    // Trapped workers that a route now joins to the base walk home and count as freed; so do
    // trapped medics joined to the first hospital.
    virtual void RecallIdleUnits();
    // An achievement's notice on the first idle of the panel's three pop-ups; none when all three
    // are busy.
    virtual void ForwardToPopup(const cString& icon, const cString& text);
    // Handles the queued events in order (events queued meanwhile included).
    void HandleEvents() { m_events.HandleAll(); }

    // The event queue, for the parts that queue events of their own.
    cLevelEvents& Events() { return m_events; }
    cLevelBonuses& Bonuses() { return m_bonuses; }
    const cLevelBonuses& Bonuses() const { return m_bonuses; }
    // A timer of the bonus runs (the units ask).
    bool IsBonusActive(eBonus kind) const override { return m_bonuses.IsActive(kind); }
    // The panel's indicator for the bonus and its centre (cLevelBonuses::GoalIconPos).
    vec2 GoalIconPos(const cString& name, float seconds) { return m_bonuses.GoalIconPos(name, seconds); }

    const cString& GetLevelName() const { return m_name; }
    // The editor's rename; the row of the new name applies from the level's next load.
    void SetLevelName(const cString& name) { m_name = name; }
    int32_t GetState() const { return static_cast<int32_t>(m_run.GetState()); }
    float GetTimeLeft() const override { return m_run.GetTimeLeft(); }
    float GetTimeLimit() const override { return m_run.GetTimeLimit(); }
    float GetProductionTimer() const override { return m_run.GetProductionTimer(); }
    const cString& GetMusicName() const { return m_run.GetMusicName(); }
    const cString& GetLevelHint() const override { return m_levelHint; }
    int32_t GetWeather() const { return m_hazards.GetWeather(); }
    int32_t GetDisasterTrigger() const { return m_hazards.GetDisasterTrigger(); }
    int32_t GetFirstLesson() const { return m_lesson; }
    // The running lesson (scenes/tutorial/), null for none.
    cTrain* GetLesson() const { return m_train.get(); }
    // The map point of the current level holds a medal (2 to 4): its lessons are not given.
    bool LevelAlreadyWon() const;
    // The balloon's function (the window "train"), found at the first focus; not owned.
    void SetTrainWindowFunction(cTrainWF* balloon) { m_balloon = balloon; }
    const LevelGoalList& GetGoals() const override { return m_goals; }
    LevelGoalList& GetGoals() { return m_goals; }
    const std::vector<LevelEvent>& GetEventQueue() const { return m_events.GetQueue(); }
    const std::vector<cObject*>& GetTrembleBarriers() const { return m_hazards.GetTrembleBarriers(); }
    const std::vector<MeteorRecord>& GetMeteors() const { return m_hazards.GetMeteors(); }
    const LevelRunState& GetRunState() const { return m_hazards.State(); }
    float GetHighlightAngle() const { return m_hover.GetAngle(); }
    float GetHoverTime() const { return m_hover.GetTime(); }
    cRoad* GetRoad() const { return m_road; }
    cObject* GetBase() const override { return m_base; }
    cObject* GetFinish() const { return m_finish; }
    bool IsStartWindowClosed() const { return m_run.IsStartWindowClosed(); }
    void SetStartWindowClosed(bool closed) override { m_run.SetStartWindowClosed(closed); }
    // The panel's function, given by the game object once the windows are built; not owned.
    void SetLevelWindowFunction(cLevelWF* panel) { m_panel = panel; }
    cLevelWF* GetLevelWindowFunction() const { return m_panel; }
    bool IsFinishPending() const { return m_run.IsFinishPending(); }
    float GetFinishTimer() const { return m_run.GetFinishTimer(); }
    const cObject* GetHoveredObject() const override { return m_hover.GetHovered(); }

protected:
    // The pointer in design units (the game object's; tests place it).
    virtual vec2 PointerPos() const;
    // Set by the weather and the disasters (and by tests of what a clear leaves).
    LevelRunState& RunState() { return m_hazards.State(); }

private:
    // The level's name as a log line quotes it, with its file when it has one.
    cString SourceName() const;
    // Loading and compile.
    // The barriers flagged "meteor" leave the road for their start points above the screen.
    void SetupMeteors();
    // A tremble barrier outside the editor (and not a meteor's): out of play until the
    // earthquake brings it, neither on the road, drawn nor hit.
    bool WaitsForEarthquake(const cObject* o) const;
    void LinkWorkPlaces();
    // Medics (scenes/level/LevelMedics.cpp).
    // The level's first hospital, any layer; null for none.
    cObject* FirstHospital();
    // The second step of the recall: trapped medics to the first hospital.
    void RecallTrappedMedics();
    // The first step of the recall: trapped workers to the base.
    void RecallTrappedWorkers();
    // A built first hospital and a road from it to the injured person.
    bool CanSendMedic(cObject* item);
    void LinkItems();
    // The effect lists and the game object's flyers emptied (focus lost, clear).
    void ClearEffects();
    // The lesson (scenes/tutorial/): dropped when its chain has ended, hints are off or the
    // level was won before; else stepped, and acknowledged after 10 s of waiting for a click.
    void StepLesson();
    void DropLesson();
    // A key or a press (in the frame of the balloon) acknowledges a lesson that asks for it.
    void AcknowledgeLesson(int kind);
    void HandleInput(int kind, int value);
    // Drawing.
    void DrawHighlight(cSpriteBatch& batch, const cObject& object, float angle, int frame) const;
    void DrawCentredText(cSpriteBatch& batch, const cString& text, float height, uint32_t colour) const;

    // What the level is made of (loading): the road, the base and the finish never leave play.
    cString m_name;
    cString m_source; // the file of the loaded level, empty for one made here
    cObject* m_base = nullptr;
    cRoad* m_road = nullptr;
    cObject* m_finish = nullptr;
    cHeldObject m_background{*this};
    LevelGoalList m_goals;
    cString m_levelHint;
    int32_t m_lesson = -1; // the lesson trainN the level starts with; -1 none
    std::unique_ptr<cTrain> m_train;
    cTrainWF* m_balloon = nullptr;

    cLevelEvents m_events{*this};
    cLevelBonuses m_bonuses{*this};
    cLevelRun m_run;
    cLevelHazards m_hazards{*this};
    cLevelEffects m_effects;
    cLevelHover m_hover{*this};
    cLevelVehicles m_vehicles{*this};
    // The objects of this step, each once: one moved to a later layer is not updated twice, one
    // taken out of play is not updated after.
    cStepObjects m_pass{*this};
    cUnitDepthOrder m_unitOrder; // the walking units' layer, sorted every step

    SpriteInfo m_highlight;
    cString m_pressAnyKey;
    mutable FontHandle m_font;
    cLevelWF* m_panel = nullptr;
};
