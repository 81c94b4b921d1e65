#pragma once
// cLevelWidget: the scene in which a level is played ("level"). It loads a level from a level
// buffer, links the loaded objects into a playable level (Compile), applies the level's rule row
// (StartLevel), counts the goals and knows when the level is won.
//
// Level file (a cBitStream): version u32 (the writer writes 2; passed to every object record),
// level name (u16 count + UTF-16LE), next object id u32, then (type mask u32, object record)
// repeated to the end of the stream; no count, no checksum, no closing record.
//
// States: 0 constructed, 1 waiting to start, 2 playing, 3 finished. The game events of the
// objects are queued (QueueEvent) and handled after the objects' step. Main thread only.

#include "game/LevelGoals.h"
#include "scenes/BaseWidget.h"

#include "game/LevelPanel.h"
#include "game/SceneLinks.h"
#include "world/ParticleSystem.h"

#include "app/TextureInfo.h"
#include "engine/render/Font.h"

#include <cstdint>
#include <vector>

class cRoad;
class cSpriteBatch;
class cWorker;
template <typename T> class curve;

struct LevelEvent {
    cObject* object = nullptr;
    int32_t code = 0;
    int32_t argument = 0;
};

// A barrier held back for the meteor shower: out of play above the screen until its flight
// brings it down on its landing point.
struct MeteorRecord {
    cObject* barrier = nullptr;
    // The flight at 700 units per second from its start to the landing point.
    vec2 from, to, current;
    float speed = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    ParticleEmitterRef smoke;
    ParticleEmitterRef trail;
    float angle = 0.0f; // radians
    bool soundPending = true;
};

// What the weather and the disasters change while a level runs; a clear resets it whole.
struct LevelRunState {
    float nextStrike = 0.0f; // seconds to the storm's next lightning
    float flashGap = 0.0f;
    float flashTime = 0.0f; // the storm's screen flash shows while above 0
    int32_t flashesLeft = 0;
    float quakeAlert = -1.0f; // alert countdowns: -1 idle
    float meteorAlert = -1.0f;
    int32_t quakeStep = -1; // -1 idle; below -1 armed; above 0 shake steps left
    float shakeStepTimer = 0.0f;
    bool shakeOnly = false;
    vec2 shake;              // displacement of the whole game picture
    int32_t meteorPhase = 0; // 0 none, -1 waiting to fly, 1 flying
};

class cLevelWF;

class cLevelWidget : public cBaseWidget, public cLevelSceneLink, public cLevelPanelSource {
public:
    static constexpr int32_t kFileVersion = 2;

    cLevelWidget();
    ~cLevelWidget() override;

    // cLevelSceneLink
    oxa::cWidget* GetWidget() override { return this; }
    void Clear() override;
    bool LoadProgress(cBitStream& stream) override { return cBaseWidget::LoadProgress(stream); }
    void SaveProgress(cBitStream& stream, uint32_t typeMask) override {
        cBaseWidget::SaveProgress(stream, typeMask);
    }
    void EditorCommand(int32_t value, const cString& itemName, int32_t index) override {
        OnEditorCommand(value, itemName, index);
    }
    // The empty level: road, base "base00" at (512, 384), finish at (532, 404), one worker at
    // the base, background "back00" on layer 2; next object id 6.
    void NewLevel() override;
    // Reads from the start of the buffer; whatever was read is compiled and started, state 1.
    void LoadLevel(cBitStream& buffer) override;
    void SaveLevel(cBitStream& buffer) override;
    void QueueEvent(cObject* object, int32_t code, int32_t argument) override;
    void RefreshVehicleItems() override {}

    // The road, the base and the finish stay in play.
    void SafeDelete(cObject* object) override;
    eLevelState GetLevelState() const override { return static_cast<eLevelState>(m_state); }
    const cObject* GetBackground() const override { return m_background; }

    // oxa::cWidget
    void Render() override;
    void Tick() override;
    void Update(float dt) override;
    // The game picture in the design space: layer 0, layer 1 added, layers 2 to 9 each on its
    // own with the hover highlight over layer 2 and the particles after layers 7 and 9, then
    // the storm flash, the press-any-key text and the disaster alerts; shaken as a whole while
    // the earthquake shakes.
    virtual void DrawGame();
    // Finds the windows "hint" and "level" the first time (the windows are built after the
    // scenes); the menu music fades out and the level's track fades in over 1 s, looping.
    void OnFocus() override;
    // The level's track fades out, the menu music back in; the particles are emptied.
    void OnUnfocus() override;
    int OnEvent(int kind, int value) override;

    // One fixed step of play: production, the objects, hover, the events, completion, finish.
    virtual void TickGame();
    // Keys start the level, skip the finish parade or open the pause window; presses also order.
    virtual void OnEventGame(int kind, int value);
    // The first object under the point, layers 9 to 0, each from its last object; null for none.
    cObject* ObjectAt(const vec2& point) const;
    // The order for a clicked object; always true.
    virtual bool OnObjectClick(cObject* object, const vec2& point);
    // Keeps the units whose route from the base reaches the target (and a free target cell for
    // objects that do not stand on their own cell), nearest first; false when none is left.
    virtual bool OrderWorkersByPath(std::vector<cObject*>& units, cObject* target);
    // Every worker of layer 6 is at the base or trapped (true when there is none).
    virtual bool AllWorkersIdle();
    // The rule row of the name (Part of every load): stock, goals, time, music, weather, lesson.
    virtual void StartLevel(const cString& name);
    virtual void SetState(int32_t state);
    virtual bool OnStateChange(int32_t oldState, int32_t newState);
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
    // The game events that win a level: 1 a barrier cleared, 2 a building done, 3 an item
    // collected, 5 and 6 hover in and out, 7 goal progress.
    virtual void OnObjectEvent(cObject* object, int32_t code, int32_t argument);
    // A road route between two objects; true when it reaches the target's cell. False without
    // road, either object, or a path.
    virtual bool FindPath(curve<vec2>& route, cObject* from, cObject* to);
    virtual void SetWeather(int32_t kind) { m_weather = kind; }
    // Trapped workers that a route now joins to the base walk home and count as freed.
    virtual void RecallIdleUnits();
    // An achievement's notice on the first idle of the panel's three pop-ups; none when all three
    // are busy.
    virtual void ForwardToPopup(const cString& icon, const cString& text);
    // Handles the queued events in order (events queued meanwhile included).
    void HandleEvents();

    const cString& GetLevelName() const { return m_name; }
    int32_t GetState() const { return m_state; }
    float GetTimeLeft() const override { return m_timeLeft; }
    float GetTimeLimit() const override { return m_timeLimit; }
    float GetProductionTimer() const override { return m_productionTimer; }
    const cString& GetMusicName() const { return m_music; }
    const cString& GetLevelHint() const override { return m_levelHint; }
    int32_t GetWeather() const { return m_weather; }
    int32_t GetDisasterTrigger() const { return m_disasterTrigger; }
    int32_t GetFirstLesson() const { return m_lesson; }
    const LevelGoalList& GetGoals() const override { return m_goals; }
    LevelGoalList& GetGoals() { return m_goals; }
    const std::vector<LevelEvent>& GetEventQueue() const { return m_events; }
    const std::vector<cObject*>& GetTrembleBarriers() const { return m_tremble; }
    const std::vector<MeteorRecord>& GetMeteors() const { return m_meteors; }
    const LevelRunState& GetRunState() const { return m_run; }
    float GetHighlightAngle() const { return m_highlightAngle; }
    float GetHoverTime() const { return m_hoverTime; }
    cRoad* GetRoad() const { return m_road; }
    cObject* GetBase() const { return m_base; }
    cObject* GetFinish() const { return m_finish; }
    bool IsStartWindowClosed() const { return m_startClosed; }
    void SetStartWindowClosed(bool closed) override { m_startClosed = closed; }
    // The panel's function, given by the game object once the windows are built; not owned.
    void SetLevelWindowFunction(cLevelWF* panel) { m_panel = panel; }
    bool IsFinishPending() const { return m_finishPending; }
    float GetFinishTimer() const { return m_finishTimer; }
    const cObject* GetHoveredObject() const override { return m_hovered; }

protected:
    // The pointer in design units (the game object's; tests place it).
    virtual vec2 PointerPos() const;

    // Set by the weather and the disasters (and by tests of what a clear leaves).
    LevelRunState m_run;

private:
    void WorkerArrived(cWorker* worker);
    // The barriers flagged "meteor" leave the road for their start points above the screen.
    void SetupMeteors();
    // The record of a barrier held back for the shower, or null.
    const MeteorRecord* FindMeteor(const cObject* barrier) const;
    void LinkWorkPlaces();
    void LinkItems();
    void DrawHighlight(cSpriteBatch& batch, const cObject& object, float angle, int frame) const;
    void DrawCentredText(cSpriteBatch& batch, const cString& text, float height, uint32_t colour) const;

    std::vector<LevelEvent> m_events;
    cString m_name;
    int32_t m_state = 0;
    float m_productionTimer = 0.0f;
    float m_timeLeft = 0.0f;
    float m_timeLimit = 0.0f;
    cString m_music;
    cObject* m_base = nullptr;
    cRoad* m_road = nullptr;
    cObject* m_finish = nullptr;
    cObject* m_background = nullptr;
    cObject* m_hovered = nullptr;
    LevelGoalList m_goals;
    cString m_levelHint;
    bool m_startClosed = false;
    float m_finishTimer = 0.0f;
    bool m_finishPending = false;
    int32_t m_weather = 0;
    int32_t m_lesson = -1; // the lesson trainN the level starts with; -1 none
    int32_t m_disasterTrigger = -1;
    std::vector<cObject*> m_tremble;
    std::vector<MeteorRecord> m_meteors;
    SpriteInfo m_highlight;
    cString m_pressAnyKey;
    mutable FontHandle m_font;
    // Objects taken out of play during the objects' pass: not updated after.
    std::vector<cObject*> m_passRemoved;
    bool m_inPass = false;
    std::vector<cObject*> m_pass;
    struct UnitDepth {
        float y;
        cObject* unit;
    };
    std::vector<UnitDepth> m_unitDepths; // the walking units' sort keys of this step
    float m_highlightAngle = 0.0f;
    float m_hoverTime = 0.0f;
    cLevelWF* m_panel = nullptr;
};
