#pragma once
// cLevelLoad: what the level is made of and how it comes to be: the level file (reader and
// writer), the new-level template, the post-load links of the loaded objects (Compile), the
// meteors held back, the reachability flags and the rule row (StartLevel). It keeps the level's
// name, its file, its fixed objects (road, base, finish, background), goals and hint, which
// every part reads through the scene. The road, the base and the finish never leave play
// (cLevelWidget::SafeDelete); the background is held under the removal rule. Owned by the
// level scene, whose public operations it calls (Compile, StartLevel and SetState in the order
// of the scene's file format).

#include "scenes/ObjectRemoval.h"

#include "game/LevelGoals.h"

#include "engine/base/String.h"

#include <cstdint>

class cBitStream;
class cLevelWidget;
class cObject;
class cRoad;

class cLevelLoad {
public:
    explicit cLevelLoad(cLevelWidget& level);

    // The empty level: road, base "base00" at (512, 384), finish at (532, 404), one worker at
    // the base, background "back00" on layer 2; next object id 6.
    void NewLevel();
    // Reads from the start of the buffer; whatever was read is compiled and started, waiting to start.
    // source: the file the buffer was read from, named with the first fault a damaged one shows.
    void Load(cBitStream& stream, const cString& source);
    void Save(cBitStream& stream);
    // Links the loaded objects; stops after a warning when the road or the base is missing.
    void Compile();
    // Every building, heliport, seaport, tunnel and hospital learns whether a road route joins it
    // to the base; answers how many do.
    int UpdateReachability();
    // The rule row of the name (on every load): stock, goals, time, music, weather, lesson.
    void StartLevel(const cString& name);
    // A clear: the fixed objects are forgotten (the background lets go by itself).
    void ForgetObjects();

    const cString& GetName() const { return m_name; }
    void SetName(const cString& name) { m_name = name; }
    cRoad* GetRoad() const { return m_road; }
    cObject* GetBase() const { return m_base; }
    cObject* GetFinish() const { return m_finish; }
    const cObject* GetBackground() const { return m_background.Get(); }
    LevelGoalList& GetGoals() { return m_goals; }
    const LevelGoalList& GetGoals() const { return m_goals; }
    const cString& GetHint() const { return m_levelHint; }

private:
    // The level's name as a log line quotes it, with its file when it has one.
    cString SourceName() const;
    // The barriers flagged "meteor" leave the road for their start points above the screen.
    void SetupMeteors();
    // A tremble barrier outside the editor (and not a meteor's): out of play until the
    // earthquake brings it, neither on the road, drawn nor hit.
    bool WaitsForEarthquake(const cObject* o) const;
    void LinkWorkPlaces();
    void LinkItems();

    cLevelWidget& m_level;
    cString m_name;
    cString m_source; // the file of the loaded level, empty for one made here
    cObject* m_base = nullptr;
    cRoad* m_road = nullptr;
    cObject* m_finish = nullptr;
    cHeldObject m_background;
    LevelGoalList m_goals;
    cString m_levelHint;
};
